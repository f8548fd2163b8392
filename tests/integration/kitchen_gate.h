#pragma once

// A kitchen printer slow for a while: while its gate is shut, the kitchen's tickets stay on their way (as
// behind a slow layout or a busy spooler) and go through once it opens.
#include <QStringList>
#include <QTimer>

#include <memory>
#include <optional>
#include <utility>

#include "core/printing/service/pos_print_service.h"
#include "platform/async/next_signal.h"

namespace orvo::test {

struct KitchenGate {
  KitchenGate() { opens.setSingleShot(true); }
  void open() {
    if (!shut) return;
    shut = false;
    opens.start(0);
  }
  bool shut = false;
  QTimer opens;  // fires once it opens
};

// The print service behind the gate. With `tickets`, every ticket is kept there as it is handed to the
// printers, before it is drawn.
class GatedKitchenTickets final : public PosPrintService {
public:
  GatedKitchenTickets(Ref ref, std::shared_ptr<KitchenGate> gate, std::shared_ptr<QStringList> tickets = nullptr)
      : PosPrintService(std::move(ref)), gate_(std::move(gate)), tickets_(std::move(tickets)) {}
  QCoro::Task<PrintResult> printKitchenSlipText(QString text, std::optional<QList<SavedPrinterDevice>> targets) override {
    const std::shared_ptr<KitchenGate> gate = gate_;
    while (gate->shut) co_await nextSignal(&gate->opens, &QTimer::timeout);
    if (tickets_) tickets_->append(text);
    auto printing = PosPrintService::printKitchenSlipText(std::move(text), std::move(targets));
    co_return co_await std::move(printing);
  }

private:
  std::shared_ptr<KitchenGate> gate_;
  std::shared_ptr<QStringList> tickets_;
};

}  // namespace orvo::test
