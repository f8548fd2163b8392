/*
 * Wires printing as a chain in which each builder pulls its parts through ref.watch: reading the
 * facade first builds the settings store and the transport, and the transport first builds the
 * print queues. The two stores of last documents depend on the shared preferences alone. The print
 * service stands apart, as it is handed the ref itself.
 */
#include "core/providers/printing_providers.h"

#include "core/database/pos_settings_database.h"
#include "core/printing/pos_receipt_transport.h"
#include "core/printing/printer_facade.h"
#include "core/printing/service/last_invoice_storage.h"
#include "core/printing/service/last_kitchen_slip_storage.h"
#include "core/printing/service/pos_print_service.h"
#include "core/printing/tcp_printer_client.h"
#include "core/printing/windows_spooler_service.h"
#include "core/providers/global_providers.h"
#include "core/settings/printers/printer_settings_store.h"
#include "platform/system/system_print_queues.h"

namespace orvo::providers {

// The ref is unused because the queues depend on no other provider, so no watch can cause them to
// be rebuilt.
std::shared_ptr<PrintQueues> buildPrintQueues(Ref&) { return createSystemPrintQueues(); }

std::shared_ptr<PrinterSettingsStore> buildPrinterSettingsStore(Ref& ref) {
  // The database is taken directly from its process-wide instance, so only a change of the
  // preferences rebuilds the store.
  return std::make_shared<PrinterSettingsStore>(ref.watch(sharedPreferencesProvider), PosSettingsDatabase::instance());
}

std::shared_ptr<PosReceiptTransport> buildPosReceiptTransport(Ref& ref) {
  // The TCP client has no provider of its own; whenever the queues change, a new transport is made
  // with a new spooler service and a new TCP client.
  return std::make_shared<PosReceiptTransport>(std::make_shared<WindowsSpoolerService>(ref.watch(printQueuesProvider)),
                                               std::make_shared<TcpPrinterClient>());
}

std::shared_ptr<PrinterFacade> buildPrinterFacade(Ref& ref) {
  return std::make_shared<PrinterFacade>(ref.watch(printerSettingsStoreProvider), ref.watch(posReceiptTransportProvider));
}

std::shared_ptr<LastInvoiceStorage> buildLastInvoiceStorage(Ref& ref) {
  return std::make_shared<LastInvoiceStorage>(ref.watch(sharedPreferencesProvider));
}

std::shared_ptr<LastKitchenSlipStorage> buildLastKitchenSlipStorage(Ref& ref) {
  return std::make_shared<LastKitchenSlipStorage>(ref.watch(sharedPreferencesProvider));
}

// Since nothing is watched here, a rebuilt facade or store does not replace the service.
std::shared_ptr<PosPrintService> buildPosPrintService(Ref& ref) { return std::make_shared<PosPrintService>(ref); }

}  // namespace orvo::providers

namespace orvo {

// The builders name providers defined further down or in other source files. That works because a
// builder runs on a read, not while these constants are being initialised.
const Provider<std::shared_ptr<PrintQueues>> printQueuesProvider{
    providers::buildPrintQueues, {.name = QStringLiteral("printQueuesProvider")}};
const Provider<std::shared_ptr<PrinterSettingsStore>> printerSettingsStoreProvider{
    providers::buildPrinterSettingsStore, {.name = QStringLiteral("printerSettingsStoreProvider")}};
const Provider<std::shared_ptr<PosReceiptTransport>> posReceiptTransportProvider{
    providers::buildPosReceiptTransport, {.name = QStringLiteral("posReceiptTransportProvider")}};
const Provider<std::shared_ptr<PrinterFacade>> printerFacadeProvider{
    providers::buildPrinterFacade, {.name = QStringLiteral("printerFacadeProvider")}};
const Provider<std::shared_ptr<LastInvoiceStorage>> lastInvoiceStorageProvider{
    providers::buildLastInvoiceStorage, {.name = QStringLiteral("lastInvoiceStorageProvider")}};
const Provider<std::shared_ptr<LastKitchenSlipStorage>> lastKitchenSlipStorageProvider{
    providers::buildLastKitchenSlipStorage, {.name = QStringLiteral("lastKitchenSlipStorageProvider")}};
const Provider<std::shared_ptr<PosPrintService>> posPrintServiceProvider{
    providers::buildPosPrintService, {.name = QStringLiteral("posPrintServiceProvider")}};

}  // namespace orvo
