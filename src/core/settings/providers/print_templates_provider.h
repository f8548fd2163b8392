#pragma once

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include "core/models/pos_template.h"
#include "platform/reactive/async_notifier.h"
#include "platform/reactive/async_notifier_provider.h"

namespace orvo {

// The branch's print templates for the template browser of the settings, with the search text of the last
// load. Loads again whenever the session store is rebuilt, with the same search text.
class PrintTemplatesNotifier : public AsyncNotifier<QList<PosTemplate>> {
public:
  // Watches sessionStorageProvider.
  QCoro::Task<QList<PosTemplate>> build(Ref& ref) override;

  // Keeps the search text for later loads, shows loading and loads; a failure becomes the state's error,
  // nothing is thrown.
  QCoro::Task<void> refresh(QString search);

  const QString& search() const { return search_; }

private:
  QCoro::Task<QList<PosTemplate>> load(Ref ref);

  QString search_;
};

extern const AsyncNotifierProvider<PrintTemplatesNotifier> printTemplatesProvider;

}  // namespace orvo
