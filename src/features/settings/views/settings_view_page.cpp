#include "features/settings/views/settings_view_page.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "core/layout/app_adaptive.h"
#include "features/settings/widgets/settings_controls.h"
#include "platform/l10n/translation_loader.h"

namespace orvo {

SettingsViewPage::SettingsViewPage(QWidget* view) {
  auto* outer = new QVBoxLayout(view);
  outer->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(view);
  scroll_->setObjectName(QStringLiteral("settingsViewScroll"));
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* page = new QWidget(scroll_);
  column_ = new QVBoxLayout(page);
  const QMarginsF padding = AppAdaptive::contentPadding(view->parentWidget() ? view->parentWidget() : view);
  column_->setContentsMargins(static_cast<int>(padding.left()), static_cast<int>(padding.top()),
                              static_cast<int>(padding.right()), static_cast<int>(padding.bottom()));
  column_->addStretch(1);
  scroll_->setWidget(page);
  outer->addWidget(scroll_);
}

QWidget* SettingsViewPage::newBody() {
  if (body_) {
    body_->hide();
    body_->deleteLater();
  }
  body_ = new QWidget(column_->parentWidget());
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column_->insertWidget(0, body_);
  return body_;
}

SettingsToggle* settingsSwitch(const QString& name, bool value, std::function<void(bool)> onChange, QWidget* parent) {
  auto* toggle = new SettingsToggle(value, std::move(onChange), parent);
  toggle->setObjectName(name);
  return toggle;
}

QString settingsText(const char* key) { return orvo::tr(QString::fromLatin1(key)); }

}  // namespace orvo
