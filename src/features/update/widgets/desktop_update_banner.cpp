/*
 * Turns the shared update state into two side menu widgets: a card that leads the user through
 * checking, downloading and installing, and a row with the version label and a check button. Both
 * watch desktopUpdateProvider and redraw from each state they receive, and a click calls the
 * workflow's notifier, whose next state comes back through the same watch. The widgets hold no
 * workflow progress of their own. The card keeps just what its painting and its single button
 * need: the card kind, the tone and the meaning of a click.
 */
#include "features/update/widgets/desktop_update_banner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "core/utils/clamp_safe.h"
#include "features/update/providers/desktop_update_provider.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/line_icons.h"
#include "platform/ui/look.h"
#include "platform/ui/look_style_sheet.h"

namespace orvo {

namespace {

// A tone without its own branch, "info" among them, gets the primary colour.
QColor toneColour(const ColorTokens& c, const QString& tone) {
  if (tone == QLatin1String("success")) return c.success;
  if (tone == QLatin1String("error")) return c.error;
  if (tone == QLatin1String("warning")) return c.warning;
  return c.primary;
}

}  // namespace

// Builds every child once; present() later only fills, shows and hides them, so each card kind
// shares the same labels, bar and button.
DesktopUpdateBanner::DesktopUpdateBanner(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), consumer_(new Consumer(this, container)) {
  setObjectName(QStringLiteral("desktopUpdateBanner"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 10, 12, 10);
  column->setSpacing(6);
  auto* head = new QHBoxLayout;
  head->setSpacing(8);
  icon_ = new QLabel(this);
  icon_->setObjectName(QStringLiteral("desktopUpdateIcon"));
  head->addWidget(icon_, 0, Qt::AlignTop);
  title_ = new QLabel(this);
  title_->setTextFormat(Qt::PlainText);
  title_->setObjectName(QStringLiteral("desktopUpdateTitle"));
  title_->setWordWrap(true);
  QFont f = title_->font();
  f.setBold(true);
  f.setPixelSize(13);
  title_->setFont(f);
  head->addWidget(title_, 1);
  column->addLayout(head);
  version_ = new QLabel(this);
  // The version text comes from the update manifest; plain text keeps QLabel from detecting markup
  // in it and rendering it as rich text.
  version_->setTextFormat(Qt::PlainText);
  version_->setObjectName(QStringLiteral("desktopUpdateVersion"));
  version_->setProperty("role", QStringLiteral("muted"));
  column->addWidget(version_);
  status_ = new QLabel(this);
  status_->setTextFormat(Qt::PlainText);
  status_->setObjectName(QStringLiteral("desktopUpdateStatus"));
  status_->setWordWrap(true);
  column->addWidget(status_);
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("desktopUpdateProgress"));
  progress_->setTextVisible(false);
  progress_->setFixedHeight(6);
  // A thousand steps let the bar move by tenths of a percent, finer than the whole percent in the
  // status text.
  progress_->setRange(0, 1000);
  column->addWidget(progress_);
  action_ = new QPushButton(this);
  action_->setObjectName(QStringLiteral("desktopUpdateAction"));
  action_->setFixedHeight(36);
  column->addWidget(action_);
  // Connected once: the handler looks up actionKind_ at the moment of the click, so present() can
  // give the button another job without reconnecting it.
  connect(action_, &QPushButton::clicked, this, [this] {
    auto& notifier = container_.notifier(desktopUpdateProvider);
    // The download and the install belong to the workflow, which outlives the side menu holding this card:
    // a menu closed meanwhile must not leave them half done.
    switch (actionKind_) {
      case 1:
        spawn(container_, [&] { return notifier.downloadUpdate(); }, "update.download");
        break;
      case 2:
        spawn(container_, [&] { return notifier.installUpdate(); }, "update.install");
        break;
      case 3:
        notifier.checkForUpdateManually();
        break;
      default:
        break;
    }
  });
  consumer_->watch(desktopUpdateProvider, [this](const DesktopUpdateState& state) { present(state); });
  // The icon is a pixmap already drawn in the old colour, so a change of look needs the whole card
  // presented again from the current state.
  connect(&LookChanges::instance(), &LookChanges::changed, this, [this] { present(container_.read(desktopUpdateProvider)); });
}

// Maps one state to one card. It first resets everything optional, then the branch taken shows
// what it needs, so nothing from the previous state stays visible. The three outcome cards come
// first and need checkedManually; other states that pass showBanner() share the "update" card.
void DesktopUpdateBanner::present(const DesktopUpdateState& state) {
  if (!state.showBanner()) {
    // An empty kind also stops paintEvent() from drawing a frame.
    kind_.clear();
    setVisible(false);
    return;
  }
  setVisible(true);
  const ColorTokens c = tokensOf(this).colors;
  const auto setIcon = [this, &c](LineIcon icon, const QString& tone) {
    tone_ = tone;
    icon_->setPixmap(lineIconPixmap(icon, toneColour(c, tone), 20));
  };
  version_->hide();
  status_->hide();
  progress_->hide();
  action_->hide();
  // Until a branch below assigns a job, a click does nothing.
  actionKind_ = 0;
  // An invalid QVariant removes the dynamic property, so the button loses the primary style unless
  // a branch sets it again.
  action_->setProperty("variant", QVariant());
  const DesktopUpdatePhase phase = state.phase;
  if (phase == DesktopUpdatePhase::checking && state.checkedManually) {
    kind_ = QStringLiteral("checking");
    setIcon(LineIcon::hourglass, QStringLiteral("info"));
    title_->setText(orvo::tr(QStringLiteral("pos.menu.update_checking")));
  } else if (phase == DesktopUpdatePhase::upToDate && state.checkedManually) {
    kind_ = QStringLiteral("upToDate");
    setIcon(LineIcon::checkCircle, QStringLiteral("success"));
    // Only an error without an availability means that the check itself failed. If version 2.1.0
    // was already found and its download then failed, the availability is still set and the
    // "update" card below offers a retry of the download.
    title_->setText(orvo::tr(QStringLiteral("pos.menu.update_up_to_date")));
  } else if (phase == DesktopUpdatePhase::error && !state.availability && state.checkedManually) {
    kind_ = QStringLiteral("failed");
    setIcon(LineIcon::errorCircle, QStringLiteral("error"));
    title_->setText(orvo::tr(QStringLiteral("pos.menu.update_failed")));
    action_->setText(orvo::tr(QStringLiteral("pos.menu.update_retry_check")));
    actionKind_ = 3;
    action_->show();
  } else {
    kind_ = QStringLiteral("update");
    const QString version = state.availability ? state.availability->info.version : QString();
    // Either reason is enough: with 1.4.0 running and a minimum of 1.5.0, belowMinimumVersion is
    // true and the card takes the warning tone even if the manifest is not marked mandatory. Once
    // the installer is ready the title no longer says so, but the tone still does.
    const bool required = state.availability &&
                          (state.availability->info.mandatory || state.availability->belowMinimumVersion);
    const QString tone = required ? QStringLiteral("warning") : QStringLiteral("info");
    if (phase == DesktopUpdatePhase::readyToInstall) {
      setIcon(LineIcon::install, tone);
      title_->setText(orvo::tr(QStringLiteral("pos.menu.update_ready")));
    } else {
      setIcon(LineIcon::install, tone);
      title_->setText(orvo::tr(required ? QStringLiteral("pos.menu.update_required") : QStringLiteral("pos.menu.update_available")));
    }
    if (!version.isEmpty()) {
      version_->setText(orvo::tr(QStringLiteral("pos.menu.update_version"), {{QStringLiteral("version"), version}}));
      version_->show();
    }
    // The error message only decides whether this line appears; the user reads a general
    // translated text instead of the message.
    if (phase == DesktopUpdatePhase::error && !state.errorMessage.value_or(QString()).isEmpty()) {
      status_->setText(orvo::tr(QStringLiteral("pos.menu.update_failed")));
      status_->setProperty("role", QStringLiteral("error"));
      // Qt does not re-evaluate style sheet rules when a dynamic property changes, so the label
      // must be polished again after its role switches between "error" and "muted".
      repolish(status_);
      status_->show();
    }
    if (phase == DesktopUpdatePhase::downloading) {
      const int percent = static_cast<int>(std::lround(state.downloadProgress * 100));
      status_->setText(orvo::tr(QStringLiteral("pos.menu.update_downloading"), {{QStringLiteral("percent"), percent}}));
      status_->setProperty("role", QStringLiteral("muted"));
      repolish(status_);
      status_->show();
      // An earlier installing state may have left the range at 0 to 0, which would keep the bar in
      // its busy animation.
      progress_->setRange(0, 1000);
      // QProgressBar ignores values outside its range, hence the clamp. A progress of 0.426 gives
      // 426 here and 43 in the text above.
      progress_->setValue(static_cast<int>(std::lround(clampSafe(state.downloadProgress, 0.0, 1.0) * 1000)));
      progress_->show();
    } else if (phase == DesktopUpdatePhase::installing) {
      status_->setText(orvo::tr(QStringLiteral("pos.menu.update_installing")));
      status_->setProperty("role", QStringLiteral("muted"));
      repolish(status_);
      status_->show();
      progress_->setRange(0, 0);  // running, without a value
      progress_->show();
    } else {
      // Only phases without work in progress get a button; while downloading or installing it
      // stays hidden with no job.
      action_->setProperty("variant", QStringLiteral("primary"));
      if (phase == DesktopUpdatePhase::readyToInstall) {
        action_->setText(orvo::tr(QStringLiteral("pos.menu.update_install")));
        actionKind_ = 2;
      } else if (phase == DesktopUpdatePhase::error) {
        action_->setText(orvo::tr(QStringLiteral("pos.menu.update_retry")));
        // Retrying here starts the download again, unlike the "failed" card, whose button repeats
        // the check.
        actionKind_ = 1;
      } else {
        action_->setText(orvo::tr(QStringLiteral("pos.menu.update_download")));
        actionKind_ = 1;
      }
      action_->show();
    }
  }
  // Done once at the end, after the variant has its final value, whichever branch ran.
  repolish(action_);
  // paintEvent() draws from tone_ and kind_, and changing those members does not by itself cause a
  // repaint.
  update();
}

void DesktopUpdateBanner::paintEvent(QPaintEvent*) {
  if (kind_.isEmpty()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const ColorTokens c = tokensOf(this).colors;
  const QColor accent = toneColour(c, tone_);
  QColor fill = accent;
  // Fill and border are the same accent at different opacities, so the menu's background shows
  // through both.
  fill.setAlphaF(0.10);
  QColor border = accent;
  border.setAlphaF(0.45);
  p.setPen(QPen(border, 1));
  p.setBrush(fill);
  const qreal r = tokensOf(this).radii.tile;
  // A one pixel pen is centred on its path; moving the path in by half a pixel keeps the whole
  // border inside. At a width of 200 the path runs from 0.5 to 199.5 and the stroke covers 0 to
  // 200.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
}

DesktopVersionUpdateRow::DesktopVersionUpdateRow(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), consumer_(new Consumer(this, container)) {
  setObjectName(QStringLiteral("desktopVersionRow"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 2, 10, 2);
  version_ = new QLabel(this);
  version_->setTextFormat(Qt::PlainText);
  version_->setObjectName(QStringLiteral("desktopVersionLabel"));
  version_->setProperty("role", QStringLiteral("muted"));
  QFont f = version_->font();
  f.setBold(true);
  version_->setFont(f);
  row->addWidget(version_, 1);
  spinner_ = new BusySpinner(14, tokensOf(this).colors.primary, 2.0, this);
  spinner_->hide();
  row->addWidget(spinner_);
  check_ = new QPushButton(this);
  check_->setObjectName(QStringLiteral("desktopCheckUpdates"));
  check_->setProperty("variant", QStringLiteral("link"));
  row->addWidget(check_);
  connect(check_, &QPushButton::clicked, this,
          [this] { container_.notifier(desktopUpdateProvider).checkForUpdateManually(); });
  consumer_->watch(desktopUpdateProvider, [this](const DesktopUpdateState& state) { present(state); });
  // Keeps the row hidden until its owner supplies a version label.
  setVersionLabel(QString());
}

// An empty label hides the entire row, the check button included.
void DesktopVersionUpdateRow::setVersionLabel(const QString& label) {
  version_->setText(label);
  setVisible(!label.isEmpty());
}

void DesktopVersionUpdateRow::present(const DesktopUpdateState& state) {
  const bool checking = state.phase == DesktopUpdatePhase::checking;
  const bool busy = state.phase == DesktopUpdatePhase::downloading || state.phase == DesktopUpdatePhase::installing;
  spinner_->setVisible(checking);
  check_->setText(orvo::tr(checking ? QStringLiteral("pos.menu.update_checking_short") : QStringLiteral("pos.menu.check_updates")));
  // A forced check is accepted even while another is running, so disabling the button during
  // checking prevents a second one from here. During a download or an install the notifier would
  // refuse it anyway.
  check_->setEnabled(!checking && !busy);
}

}  // namespace orvo
