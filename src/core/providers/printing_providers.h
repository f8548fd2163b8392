#pragma once

// The providers of printing: the platform's print queues, the saved-printer store and its facade, the
// transport every byte leaves through, the print service, the remembered last invoice and the last
// kitchen tickets. Each is built on its first read and lives until the program ends.
#include <memory>

#include "platform/reactive/provider.h"

namespace orvo {

class LastInvoiceStorage;
class LastKitchenSlipStorage;
class PosPrintService;
class PosReceiptTransport;
class PrintQueues;
class PrinterFacade;
class PrinterSettingsStore;

namespace providers {
std::shared_ptr<PrintQueues> buildPrintQueues(Ref& ref);
std::shared_ptr<PrinterSettingsStore> buildPrinterSettingsStore(Ref& ref);
std::shared_ptr<PosReceiptTransport> buildPosReceiptTransport(Ref& ref);
std::shared_ptr<PrinterFacade> buildPrinterFacade(Ref& ref);
std::shared_ptr<LastInvoiceStorage> buildLastInvoiceStorage(Ref& ref);
std::shared_ptr<LastKitchenSlipStorage> buildLastKitchenSlipStorage(Ref& ref);
std::shared_ptr<PosPrintService> buildPosPrintService(Ref& ref);
}  // namespace providers

// The spooler on Windows, a recording stand-in elsewhere.
inline const Provider<std::shared_ptr<PrintQueues>> printQueuesProvider{
    providers::buildPrintQueues, {.name = QStringLiteral("printQueuesProvider")}};

// Watches sharedPreferencesProvider; over the settings database of the documents folder.
inline const Provider<std::shared_ptr<PrinterSettingsStore>> printerSettingsStoreProvider{
    providers::buildPrinterSettingsStore, {.name = QStringLiteral("printerSettingsStoreProvider")}};

// Watches printQueuesProvider; raw TCP with the standard limits.
inline const Provider<std::shared_ptr<PosReceiptTransport>> posReceiptTransportProvider{
    providers::buildPosReceiptTransport, {.name = QStringLiteral("posReceiptTransportProvider")}};

// Watches printerSettingsStoreProvider and posReceiptTransportProvider.
inline const Provider<std::shared_ptr<PrinterFacade>> printerFacadeProvider{
    providers::buildPrinterFacade, {.name = QStringLiteral("printerFacadeProvider")}};

// Watches sharedPreferencesProvider.
inline const Provider<std::shared_ptr<LastInvoiceStorage>> lastInvoiceStorageProvider{
    providers::buildLastInvoiceStorage, {.name = QStringLiteral("lastInvoiceStorageProvider")}};

// Watches sharedPreferencesProvider.
inline const Provider<std::shared_ptr<LastKitchenSlipStorage>> lastKitchenSlipStorageProvider{
    providers::buildLastKitchenSlipStorage, {.name = QStringLiteral("lastKitchenSlipStorageProvider")}};

// Watches nothing; reads what it needs at each call.
inline const Provider<std::shared_ptr<PosPrintService>> posPrintServiceProvider{
    providers::buildPosPrintService, {.name = QStringLiteral("posPrintServiceProvider")}};

}  // namespace orvo
