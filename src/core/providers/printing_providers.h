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
extern const Provider<std::shared_ptr<PrintQueues>> printQueuesProvider;

// Watches sharedPreferencesProvider; over the settings database of the documents folder.
extern const Provider<std::shared_ptr<PrinterSettingsStore>> printerSettingsStoreProvider;

// Watches printQueuesProvider; raw TCP with the standard limits.
extern const Provider<std::shared_ptr<PosReceiptTransport>> posReceiptTransportProvider;

// Watches printerSettingsStoreProvider and posReceiptTransportProvider.
extern const Provider<std::shared_ptr<PrinterFacade>> printerFacadeProvider;

// Watches sharedPreferencesProvider.
extern const Provider<std::shared_ptr<LastInvoiceStorage>> lastInvoiceStorageProvider;

// Watches sharedPreferencesProvider.
extern const Provider<std::shared_ptr<LastKitchenSlipStorage>> lastKitchenSlipStorageProvider;

// Watches nothing; reads what it needs at each call.
extern const Provider<std::shared_ptr<PosPrintService>> posPrintServiceProvider;

}  // namespace orvo
