#include "features/settings/views/settings_view_page.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "core/layout/app_adaptive.h"
#include "features/settings/widgets/settings_controls.h"
#include "platform/l10n/translation_loader.h"

namespace orvo {

void ScrollPlaceKeeper::keep(int value) {
  wanted_ = value > 0 ? value : -1;
  taken_ = false;
  const int generation = ++generation_;
  // A page that never grows back that far (a shorter body) stops being watched after a while.
  if (wanted_ > 0) {
    QTimer::singleShot(10000, this, [this, generation] {
      if (generation == generation_) wanted_ = -1;
    });
  }
}

bool ScrollPlaceKeeper::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && wanted_ > 0) {
    QScrollBar* bar = scroll_->verticalScrollBar();
    if (bar->maximum() >= wanted_) {
      bar->setValue(wanted_);
      // Kept for a moment from the place being taken again (the page may shrink and grow more than once while
      // it is laid out, however long that takes on a busy machine), then left alone.
      if (!taken_) {
        taken_ = true;
        const int generation = generation_;
        QTimer::singleShot(1000, this, [this, generation] {
          if (generation == generation_) wanted_ = -1;
        });
      }
    }
  }
  return QObject::eventFilter(watched, event);
}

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
  keeper_ = new ScrollPlaceKeeper(scroll_);
  page->installEventFilter(keeper_);
}

QWidget* SettingsViewPage::newBody() {
  // The page keeps its place while the body is drawn again: the page shrinks while the new body is laid
  // out and grows back, and the place is taken again once it has.
  const int scrolled = scroll_->verticalScrollBar()->value();
  keeper_->keep(scrolled);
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
