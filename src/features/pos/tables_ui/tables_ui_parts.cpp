/*
 * Builders for labels, scroll areas and panel headers, and the choice button of the modern lists.
 * The header and the button both make their texts with plainTextLabel and their icons with
 * TablesIconLabel. Widgets are handed out as raw pointers and belong to their Qt parent, so a
 * caller that passes no parent has to give the result one or delete it.
 */
#include "features/pos/tables_ui/tables_ui_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/layout/app_ui_zoom.h"
#include "features/pos/dialogs/pos_dialog_parts.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/look.h"

namespace orvo {

ReadingLabel* plainTextLabel(const QString& text, qreal px, QFont::Weight weight, const char* role, QWidget* parent) {
  auto* label = new ReadingLabel(parent);
  AppUiZoom::setFontPx(label, px, weight);
  // Without a role the property stays unset, and a caller can still set one later, as
  // ModernChoiceButton does.
  if (role) label->setProperty("role", QString::fromLatin1(role));
  label->setPlainText(text);
  return label;
}

QScrollArea* plainScrollArea(QWidget* content, QWidget* parent) {
  auto* scroll = new QScrollArea(parent);
  // The content follows the viewport's width. With the horizontal bar off, content that kept its
  // own size could be cut off with no way to reach the rest.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(content);
  // setWidget fills the content with the window colour; the panel's own fill shows instead.
  scroll->viewport()->setAutoFillBackground(false);
  // Has to stay after setWidget, which would switch the fill on again.
  content->setAutoFillBackground(false);
  return scroll;
}

QWidget* panelHeader(Look look, LineIcon icon, const QColor& iconColor, const QString& title,
                     std::function<void()> onClose, QHBoxLayout** extras, QWidget* parent) {
  auto* header = new QWidget(parent);
  header->setObjectName(QStringLiteral("panelHeader"));
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(16, 14, 10, 12);
  row->setSpacing(8);
  row->addWidget(new TablesIconLabel(icon, iconColor, 22, header));
  QLabel* heading = plainTextLabel(title, 17, QFont::DemiBold, "title", header);
  heading->setObjectName(QStringLiteral("dialogTitle"));
  // The stretch gives the title the spare width, which pushes the extras and the close button to
  // the end.
  row->addWidget(heading, 1);
  auto* more = new QHBoxLayout;
  more->setSpacing(6);
  // The row now owns this layout. Its place is fixed before the close button, so controls the
  // caller adds later through extras still land there.
  row->addLayout(more);
  if (extras) *extras = more;
  const ColorTokens colors = lookTokens(look).colors;
  auto* close = new TablesIconButton(LineIcon::close, look == Look::Modern ? colors.muted : colors.onSurface, 18, 34,
                                     header);
  close->setObjectName(QStringLiteral("panelClose"));
  close->setToolTip(orvo::tr(QStringLiteral("common.close")));
  // With the header as context the connection ends when the header is destroyed. An empty onClose
  // is allowed, but calling an empty std::function throws, hence the check.
  QObject::connect(close, &QToolButton::clicked, header, [onClose = std::move(onClose)] {
    if (onClose) onClose();
  });
  row->addWidget(close);
  return header;
}

ModernChoiceButton::ModernChoiceButton(std::optional<LineIcon> icon, const QString& title, const QString& subtitle,
                                       bool chosen, QWidget* parent)
    : QPushButton(parent), chosen_(chosen) {
  if (chosen) setProperty("variant", QStringLiteral("primary"));
  setCursor(Qt::PointingHandCursor);
  setProperty("chosen", chosen);
  const ColorTokens colors = lookTokens(Look::Modern).colors;
  const QColor ink = chosen ? colors.onPrimary : colors.onSurface;
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 8, 14, 8);
  row->setSpacing(10);
  if (icon) {
    auto* mark = new TablesIconLabel(*icon, ink, 16, this);
    // The labels cover much of the button; letting the mouse through leaves hover and clicks to
    // the button itself.
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(mark);
  }
  auto* texts = new QVBoxLayout;
  texts->setSpacing(1);
  title_ = plainTextLabel(title, 13.5, QFont::DemiBold, nullptr, this);
  title_->setObjectName(QStringLiteral("choiceTitle"));
  subtitle_ = plainTextLabel(subtitle, 11.5, QFont::Normal, nullptr, this);
  subtitle_->setObjectName(QStringLiteral("choiceSubtitle"));
  // A hidden label takes no room in the layout, so a title alone is not pushed up by an empty
  // line.
  subtitle_->setVisible(!subtitle.isEmpty());
  for (QLabel* label : {title_, subtitle_}) label->setAttribute(Qt::WA_TransparentForMouseEvents);
  // White on the chosen (primary) button; the title in the body colour and the subtitle muted otherwise.
  if (chosen) {
    title_->setProperty("role", QStringLiteral("onStatus"));
    subtitle_->setProperty("role", QStringLiteral("onStatus"));
  } else {
    subtitle_->setProperty("role", QStringLiteral("muted"));
  }
  texts->addWidget(title_);
  texts->addWidget(subtitle_);
  row->addLayout(texts, 1);
  if (chosen) {
    auto* check = new TablesIconLabel(LineIcon::check, ink, 16, this);
    check->setObjectName(QStringLiteral("choiceCheck"));
    check->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(check);
  }
}

QString ModernChoiceButton::title() const { return title_->plainText(); }

QString ModernChoiceButton::subtitle() const { return subtitle_->plainText(); }

// The button's own text and icon are unset, so the base class hint would ignore the labels; the
// layout's is used instead, at least 44 high. A content height of 36 gives 44, one of 52 stays 52.
QSize ModernChoiceButton::sizeHint() const {
  const QSize inner = layout()->sizeHint();
  return {inner.width(), std::max(inner.height(), 44)};
}

// The width may shrink to 60 in a narrow panel, but the height never drops below the hint, which
// keeps both text lines whole.
QSize ModernChoiceButton::minimumSizeHint() const { return {60, sizeHint().height()}; }

}  // namespace orvo
