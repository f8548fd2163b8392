/*
 * Lays out label text from the reading edge by adding invisible direction marks. ReadingLabel
 * keeps the given text apart from the marked one, so refresh() rebuilds the shown text from text_
 * and marks don't pile up.
 */
#include "platform/ui/reading_direction.h"

#include <QEvent>
#include <QRegularExpression>
#include <QTextDocument>

namespace orvo {

Qt::Alignment readingStartAlignment(bool rightToLeft) {
  return Qt::AlignAbsolute | (rightToLeft ? Qt::AlignRight : Qt::AlignLeft);
}

void alignToReadingStart(QLabel* label, bool rightToLeft) {
  const Qt::Alignment vertical = label->alignment() & Qt::AlignVertical_Mask;
  label->setAlignment(readingStartAlignment(rightToLeft) | (vertical ? vertical : Qt::AlignVCenter));
}

QString textInReadingDirection(const QString& text, Qt::LayoutDirection direction) {
  if (direction != Qt::RightToLeft || text.isEmpty()) return text;
  // A run starts with a letter and ends with a letter or digit, so in "Table 4." the full stop
  // stays outside; the second alternative takes a single letter.
  static const QRegularExpression latinRun(QStringLiteral("[A-Za-z][A-Za-z0-9 ._#/-]*[A-Za-z0-9]|[A-Za-z]"));
  QString shown;
  qsizetype from = 0;
  for (auto it = latinRun.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    shown += QStringView(text).mid(from, match.capturedStart() - from);
    // U+202A opens the left-to-right embedding and U+202C closes it; without the closing mark it
    // would reach into the following text.
    shown += QChar(0x202A) + match.captured() + QChar(0x202C);
    from = match.capturedEnd();
  }
  shown += QStringView(text).mid(from);
  return text.isRightToLeft() ? shown : QChar(0x200F) + shown;
}

QString plainToolTip(const QString& text) {
  return text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

ReadingLabel::ReadingLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

void ReadingLabel::setPlainText(const QString& text) {
  text_ = text;
  refresh();
}

void ReadingLabel::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LayoutDirectionChange) refresh();
  QLabel::changeEvent(event);
}

void ReadingLabel::refresh() { QLabel::setText(textInReadingDirection(text_, layoutDirection())); }

}  // namespace orvo
