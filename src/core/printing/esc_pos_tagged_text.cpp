/*
 * Reads tagged text line by line, either encoding it as a complete printer job or listing its
 * lines for drawing. Both paths split with linesOf and parse with readMarkup, so they agree on
 * text, alignment and bold; a blank line becomes a feed in one and is dropped in the other. encode
 * uses one generator throughout, so a style carries over between lines and only its changes are
 * sent.
 */
#include "core/printing/esc_pos_tagged_text.h"

#include <QRegularExpression>

#include <algorithm>

#include "core/printing/esc_pos_generator.h"
#include "core/printing/esc_pos_job_frame.h"
#include "core/printing/thermal_print_text.h"
#include "core/utils/clamp_safe.h"
#include "core/utils/number_parsing.h"

namespace orvo {

namespace {

PosAlign posAlign(ReceiptLineAlign align) {
  switch (align) {
    case ReceiptLineAlign::center:
      return PosAlign::center;
    case ReceiptLineAlign::right:
      return PosAlign::right;
    case ReceiptLineAlign::left:
      break;
  }
  return PosAlign::left;
}

// Removing "\r" turns "\r\n" into a single break. An empty text still yields one empty line, which
// encode sends as a feed.
QStringList linesOf(const QString& text) {
  QString cleaned = text;
  cleaned.remove(u'\r');
  return cleaned.split(u'\n');
}

}  // namespace

std::pair<int, QString> EscPosTaggedText::extractFontSize(const QString& line) {
  // The inner match is the shortest possible, so it stops at the first closing tag.
  static const QRegularExpression tag(QStringLiteral("<font\\s+size=['\"]?(\\d+|big)['\"]?>(.*?)</font>"),
                                      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = tag.match(line);
  if (!match.hasMatch()) return {1, line};
  int size = 1;
  const QString value = match.captured(1);
  if (value.compare(QStringLiteral("big"), Qt::CaseInsensitive) == 0) {
    size = 2;
  } else if (const std::optional<qint64> number = parseWholeNumber(value)) {
    // Clamped while still 64 bits wide, so a huge number becomes 8 instead of wrapping when
    // narrowed; 0 becomes 1.
    size = static_cast<int>(std::clamp<qint64>(*number, 1, 8));
  }
  QString out = line;
  out.replace(match.captured(0), match.captured(2));
  return {size, out};
}

std::pair<bool, QString> EscPosTaggedText::stripBold(const QString& line) {
  if (!line.contains(QStringLiteral("<b>"))) return {false, line};
  QString out = line;
  out.remove(QStringLiteral("<b>"));
  out.remove(QStringLiteral("</b>"));
  return {true, out};
}

EscPosTaggedText::Markup EscPosTaggedText::readMarkup(const QString& line) {
  Markup markup;
  // Control characters go first, so that a stray one ahead of "[C]" does not hide the prefix.
  QString rest = ThermalPrintText::withoutControls(line);
  if (rest.startsWith(QStringLiteral("[C]"))) {
    markup.align = ReceiptLineAlign::center;
    rest = rest.mid(3);
  } else if (rest.startsWith(QStringLiteral("[L]"))) {
    rest = rest.mid(3);
  } else if (rest.startsWith(QStringLiteral("[R]"))) {
    markup.align = ReceiptLineAlign::right;
    rest = rest.mid(3);
  }
  auto [size, sized] = extractFontSize(rest);
  // Works on the text already freed of its font tag, so bold markup is found inside or around that
  // tag.
  auto [bold, plain] = stripBold(sized);
  markup.size = size;
  markup.bold = bold;
  markup.text = plain;
  return markup;
}

QByteArray EscPosTaggedText::encode(const QString& text, Margins margins, int paperWidthMm) {
  EscPosGenerator generator(paperWidthMm);
  QByteArray out = EscPosJobPreamble::apply(generator);
  const int right = std::clamp(margins.right, 0, 24);
  // The right margin is not sent to the printer; it only limits the indent. With left 20 and right
  // 10, at most 14 blanks remain.
  const int indent = std::clamp(clampSafe(margins.left, 0, 24 - right), 0, 24);
  const QString indentText(indent, u' ');
  const int top = std::clamp(margins.top, 0, 30);
  for (int i = 0; i < top; ++i) out += generator.feed(1);

  for (const QString& line : linesOf(text)) {
    if (line.isEmpty()) {
      out += generator.feed(1);
      continue;
    }
    const Markup markup = readMarkup(line);
    if (markup.text.trimmed().isEmpty()) {
      out += generator.feed(1);
      continue;
    }
    // Cleaned before the indent is added: a line with nothing printable shows "?", indented like the rest.
    QString printable = ThermalPrintText::sanitizeForEscPos(markup.text);
    if (printable.trimmed().isEmpty()) printable = QStringLiteral("?");
    // Only left-aligned lines are indented, as leading blanks would push centred or right-aligned
    // text out of place. The blanks take the line's size, so at size 2 the indent is twice as
    // wide.
    if (markup.align == ReceiptLineAlign::left) printable.prepend(indentText);
    const int size = markup.size > 1 ? markup.size : 1;
    out += generator.text(printable, EscPosTextStyle{posAlign(markup.align), markup.bold, size, size});
  }
  out += generator.feed(std::clamp(margins.bottom, 0, 30));
  out += EscPosReceiptFooter::feedAndCut(generator);
  return out;
}

QList<ReceiptStyledLine> EscPosTaggedText::toStyledLines(const QString& text) {
  QList<ReceiptStyledLine> lines;
  for (const QString& line : linesOf(text)) {
    if (line.isEmpty()) continue;
    const Markup markup = readMarkup(line);
    if (markup.text.trimmed().isEmpty()) continue;
    lines.append(ReceiptStyledLine{markup.text, markup.bold, markup.align});
  }
  return lines;
}

QStringList EscPosTaggedText::toPlainLines(const QString& text) {
  QStringList plain;
  for (const ReceiptStyledLine& line : toStyledLines(text)) plain << line.text;
  return plain;
}

}  // namespace orvo
