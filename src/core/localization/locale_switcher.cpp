/*
 * Builds the language row and keeps it in step with the translation loader. A pick in the
 * drop-down goes to choose, which starts applyAndPersistLocale; the display is not updated there
 * but in refresh, which reads the loader's language back when languageChanged arrives. What the
 * row shows therefore comes from the loader, also when the language is changed elsewhere.
 */
#include "core/localization/locale_switcher.h"

#include "platform/ui/look_icon.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/layout/app_ui_zoom.h"
#include "core/localization/app_locale.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/line_icons.h"

namespace orvo {

LocaleSwitcher::LocaleSwitcher(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("localeSwitcher"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 8, 16, 8);
  row->setSpacing(16);
  auto* icon = new LookIcon(LineIcon::language, &ColorTokens::onNeutralTile, 22, this);
  row->addWidget(icon);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* title = new QLabel(orvo::tr(QStringLiteral("pos.menu.language")), this);
  title->setObjectName(QStringLiteral("localeSwitcherTitle"));
  AppUiZoom::setFontPx(title, 14, QFont::Medium);
  texts->addWidget(title);
  subtitle_ = new QLabel(this);
  subtitle_->setObjectName(QStringLiteral("localeSwitcherSubtitle"));
  subtitle_->setProperty("role", QStringLiteral("muted"));
  AppUiZoom::setFontPx(subtitle_, 12);
  texts->addWidget(subtitle_);
  row->addLayout(texts, 1);

  choice_ = new QComboBox(this);
  choice_->setObjectName(QStringLiteral("localeSwitcherChoice"));
  // Each item carries its language code as data; refresh finds the row by it and choose reads it
  // back, so the order of the items does not matter.
  choice_->addItem(orvo::tr(QStringLiteral("pos.menu.english")), TranslationLoader::kEnglish);
  choice_->addItem(orvo::tr(QStringLiteral("pos.menu.arabic")), TranslationLoader::kArabic);
  choice_->setFrame(false);
  // A plain list below (or above) the box, as tall as its rows: the menu-like list that otherwise opens
  // with the chosen row over the box is cut to the room around it (in Arabic to the one chosen row).
  choice_->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
  row->addWidget(choice_);
  refresh();
  // activated is emitted for a user's pick and not for setCurrentIndex, so refresh cannot start
  // another switch.
  connect(choice_, &QComboBox::activated, this, &LocaleSwitcher::choose);
  connect(&TranslationLoader::instance(), &TranslationLoader::languageChanged, this, &LocaleSwitcher::refresh);
}

QString LocaleSwitcher::subtitle() const { return subtitle_->text(); }

void LocaleSwitcher::refresh() {
  const bool arabic = TranslationLoader::instance().language() == TranslationLoader::kArabic;
  subtitle_->setText(orvo::tr(arabic ? QStringLiteral("pos.menu.arabic") : QStringLiteral("pos.menu.english")));
  const QSignalBlocker quiet(choice_);
  // A language that is not in the list makes findData return -1, which clears the selection.
  choice_->setCurrentIndex(choice_->findData(TranslationLoader::instance().language()));
}

void LocaleSwitcher::choose(int index) {
  const QString code = choice_->itemData(index).toString();
  if (code.isEmpty()) return;
  // applyAndPersistLocale takes the code by value, so its coroutine keeps a copy across
  // suspensions; the container goes by reference and has to outlive the task.
  spawn(container_, [&] { return applyAndPersistLocale(container_, code); }, "language switch");
}

}  // namespace orvo
