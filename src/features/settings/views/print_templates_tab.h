#pragma once

// The templates tab of the print section: the branch's print templates (searched on Enter or the refresh
// button), the receipt template chosen among the active ones, and a preview of a template filled with the
// branch's newest invoice, drawn at the paper width saved for the printers. The choice goes to the owner,
// which keeps it in the settings draft; the tab writes nothing itself.
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "core/models/pos_template.h"
#include "core/models/pos_template_preview.h"
#include "platform/reactive/async_value.h"
#include "platform/reactive/consumer.h"

class QLineEdit;
class QVBoxLayout;

namespace orvo {

class PrintTemplatesTab final : public QWidget {
  Q_OBJECT

public:
  PrintTemplatesTab(ProviderContainer& container, std::optional<QString> selectedId,
                    std::function<void(QString)> onChange, QWidget* parent = nullptr);

  // The owner's current choice; another id loads its preview.
  void setSelectedId(const std::optional<QString>& id);
  const std::optional<QString>& selectedId() const { return selectedId_; }

  void loadPreview(const std::optional<QString>& id);
  void selectTemplate(const PosTemplate& entry);
  void reload();

  bool isReloading() const { return reloading_; }
  bool isPreviewLoading() const { return previewLoading_; }
  const std::optional<PosTemplatePreview>& preview() const { return preview_; }
  const std::optional<QString>& previewError() const { return previewError_; }
  const std::optional<QString>& requestedId() const { return requestedId_; }
  // The template the preview panel shows: the one asked for last, by its choice or its eye button.
  const std::optional<QString>& previewId() const { return previewId_; }
  // The first template of the list with that id.
  static std::optional<PosTemplate> findTemplate(const QList<PosTemplate>& list, const std::optional<QString>& id);
  // Type, paper width in mm and code joined by " · ", each when known.
  static QString subtitleOf(const PosTemplate& entry);

private:
  QCoro::Task<> runLoadPreview(QString id);
  QCoro::Task<> runReload();
  void render();
  void renderContent();
  void renderPreview();
  QWidget* buildList(const QList<PosTemplate>& list, QWidget* parent);
  QWidget* buildRow(const PosTemplate& entry, QWidget* parent);
  QWidget* buildPreviewPanel(const std::optional<PosTemplate>& selected, bool compact, QWidget* parent);
  QWidget* buildPreviewBody(const std::optional<PosTemplate>& selected, bool embeddedScroll, QWidget* parent);
  bool hasTenant() const;
  QList<PosTemplate> currentList() const;

  ProviderContainer& container_;
  std::optional<QString> selectedId_;
  std::function<void(QString)> onChange_;
  bool modern_;
  QLineEdit* search_ = nullptr;
  bool watchingList_ = false;
  bool reloading_ = false;
  bool previewLoading_ = false;
  std::optional<PosTemplatePreview> preview_;
  std::optional<QString> previewError_;
  std::optional<QString> requestedId_;
  std::optional<QString> previewId_;
  AsyncValue<QList<PosTemplate>> templates_ = AsyncValue<QList<PosTemplate>>::loading();
  QVBoxLayout* column_ = nullptr;
  QWidget* frame_ = nullptr;
  QWidget* content_ = nullptr;
  QWidget* previewHolder_ = nullptr;
  QWidget* previewPanel_ = nullptr;
  QWidget* refreshButton_ = nullptr;
  Consumer consumer_;
};

}  // namespace orvo
