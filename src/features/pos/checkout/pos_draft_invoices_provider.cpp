#include "features/pos/checkout/pos_draft_invoices_provider.h"

#include <QRegularExpression>

namespace orvo {

PosDraftInvoicesState PosDraftInvoicesState::copyWith(const PosDraftInvoicesStateChanges& changes) const {
  PosDraftInvoicesState next = *this;
  if (changes.invoices) next.invoices = *changes.invoices;
  if (changes.initialLoading) next.initialLoading = *changes.initialLoading;
  if (changes.isRefreshing) next.isRefreshing = *changes.isRefreshing;
  if (changes.isLoadingMore) next.isLoadingMore = *changes.isLoadingMore;
  if (changes.page) next.page = *changes.page;
  if (changes.hasMore) next.hasMore = *changes.hasMore;
  if (changes.error) next.error = changes.error;
  if (changes.filters) next.filters = *changes.filters;
  if (changes.clearError) next.error.reset();
  return next;
}

bool draftSearchUsesInvoiceId(const QString& text) {
  static const QRegularExpression kDigits(QStringLiteral("^\\d+$"));
  const QString trimmed = text.trimmed();
  return !trimmed.isEmpty() && kDigits.match(trimmed).hasMatch();
}

PosDraftInvoicesState PosDraftInvoicesNotifier::build(Ref&) { return {}; }
QCoro::Task<> PosDraftInvoicesNotifier::load(PosDraftInvoiceFilters) { co_return; }
QCoro::Task<> PosDraftInvoicesNotifier::refreshFromApi() { co_return; }
QCoro::Task<> PosDraftInvoicesNotifier::loadMore() { co_return; }
void PosDraftInvoicesNotifier::replaceInvoice(const InvoiceRecord&) {}
void PosDraftInvoicesNotifier::removeInvoice(const QString&) {}
QCoro::Task<std::optional<InvoiceRecord>> PosDraftInvoicesNotifier::ensureInvoiceLines(QString) { co_return std::nullopt; }

}  // namespace orvo
