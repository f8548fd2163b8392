/*
 * Loads the templates along one path: build and refresh both await load, which passes the text in
 * search_ to the API. A refresh therefore stores its text before it loads, and a later build finds
 * the same text there.
 */
#include "core/settings/providers/print_templates_provider.h"

#include <exception>

#include "core/providers/global_providers.h"
#include "core/providers/pos_templates_api_provider.h"
#include "core/services/pos_templates_api.h"

namespace orvo {

QCoro::Task<QList<PosTemplate>> PrintTemplatesNotifier::build(Ref& ref) {
  ref.watch(sessionStorageProvider);
  co_return co_await load(ref);
}

QCoro::Task<QList<PosTemplate>> PrintTemplatesNotifier::load(Ref ref) {
  // The coroutine holds this shared pointer through the wait, so the API object stays alive even
  // if its provider is rebuilt meanwhile.
  const std::shared_ptr<PosTemplatesApi> api = ref.read(posTemplatesApiProvider);
  co_return co_await api->fetchTemplates(search_);
}

QCoro::Task<void> PrintTemplatesNotifier::refresh(QString search) {
  search_ = search;
  Ref current = ref();
  setState(AsyncValue<QList<PosTemplate>>::loading());
  AsyncValue<QList<PosTemplate>> next = AsyncValue<QList<PosTemplate>>::loading();
  try {
    next = AsyncValue<QList<PosTemplate>>::data(co_await load(current));
  } catch (...) {
    next = AsyncValue<QList<PosTemplate>>::error(std::current_exception());
  }
  if (!current.mounted()) co_return;  // rebuilt meanwhile: that build loads with the same search text
  setState(std::move(next));
}

const AsyncNotifierProvider<PrintTemplatesNotifier> printTemplatesProvider{
    {.name = QStringLiteral("printTemplatesProvider")}};

}  // namespace orvo
