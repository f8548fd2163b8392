#pragma once

// Tagged receipt text: the line format of the session and daily summaries. Lines are separated by "\n"
// ("\r" is ignored); each may carry
//   "[C]", "[L]" or "[R]" as its first three characters: centred, left (also without a prefix), right;
//   a font tag <font size=n>...</font> (n bare or quoted, 1..8, or "big" for 2): the whole line's size;
//   "<b>" ... "</b>": the whole line is bold.
// A line that is empty, or blank once its markup is gone, is a line feed. Control characters within a line
// never reach the printer: a tab is a blank, the others are left out.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace orvo {

enum class ReceiptLineAlign { left, center, right };

// One line of tagged text as the page renderer draws it.
struct ReceiptStyledLine {
  QString text;  // without markup, blanks kept
  bool bold = false;
  ReceiptLineAlign align = ReceiptLineAlign::left;

  bool operator==(const ReceiptStyledLine&) const = default;
};

class EscPosTaggedText {
public:
  EscPosTaggedText() = delete;

  // A printer's margins: top and bottom in lines, left and right in characters.
  struct Margins {
    int top = 0;
    int bottom = 0;
    int left = 0;
    int right = 0;
  };

  // One complete ESC/POS job: preamble, the top margin's feeds, each line as printer text (Latin-1 only:
  // a line with nothing printable left shows "?"), left-aligned lines indented by the left margin (at
  // most 24 characters less the right margin), the bottom margin's feed, feed and cut.
  static QByteArray encode(const QString& text, Margins margins, int paperWidthMm);

  // The lines that print something, with their alignment and bold; sizes are dropped.
  static QList<ReceiptStyledLine> toStyledLines(const QString& text);
  // The texts of toStyledLines.
  static QStringList toPlainLines(const QString& text);

  struct Markup {
    ReceiptLineAlign align = ReceiptLineAlign::left;
    int size = 1;
    bool bold = false;
    QString text;
  };
  // A line's alignment prefix, font tag and bold markup, read and removed in that order from the line
  // without its control characters.
  static Markup readMarkup(const QString& line);

  // The size of the first font tag (1 without one) and the line with that tag's every occurrence replaced
  // by its inner text.
  static std::pair<int, QString> extractFontSize(const QString& line);
  // Whether the line holds "<b>", and the line without "<b>" and "</b>" when it does.
  static std::pair<bool, QString> stripBold(const QString& line);
};

}  // namespace orvo
