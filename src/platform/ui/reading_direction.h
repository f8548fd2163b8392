#pragma once

// Text at the start of the screen's reading direction, whatever script the text itself is in: a Latin
// product name, "Table 4" or "SAR 9.32" in the Arabic interface starts at the right like the Arabic texts
// around it, and an Arabic text in the English interface starts at the left.
#include <QGuiApplication>
#include <QLabel>
#include <QString>

namespace orvo {

// The start edge as an absolute alignment (one that right-to-left layouts do not mirror): the right edge
// in a right-to-left screen, the left edge otherwise.
Qt::Alignment readingStartAlignment(bool rightToLeft);

// Places a label's text at the reading start, keeping its vertical alignment (centred when it has none).
void alignToReadingStart(QLabel* label, bool rightToLeft = QGuiApplication::isRightToLeft());

// The text as a label that takes its direction from its first letters shows it in the reading direction:
// in a right-to-left screen a right-to-left mark goes in front (unless the text starts right to left
// anyway), and Latin runs with their numbers ("Table 4", "SAR 9.32", "R1004") are embedded left to right
// so that each reads as one piece; in a left-to-right screen the text as it is.
QString textInReadingDirection(const QString& text, Qt::LayoutDirection direction);

// The text as a tooltip that shows its characters as they are (a tooltip whose text looks like markup is
// laid out as markup otherwise); empty for an empty text.
QString plainToolTip(const QString& text);

// A label that shows its text as plain text (never as markup) and lays it out in the reading direction of
// the screen it lies in, again when that direction changes: in a right-to-left screen a text that starts in
// a left-to-right script still starts at the right and keeps the sentence's order.
class ReadingLabel : public QLabel {
  Q_OBJECT

public:
  explicit ReadingLabel(QWidget* parent = nullptr);
  void setPlainText(const QString& text);
  // The text as given (what is shown may carry direction marks).
  QString plainText() const { return text_; }

protected:
  void changeEvent(QEvent* event) override;

private:
  void refresh();

  QString text_;
};

}  // namespace orvo
