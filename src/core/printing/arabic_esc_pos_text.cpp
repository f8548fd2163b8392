/*
 * Encodes one line of text as ESC/POS bytes that switch a style on and off again around the UTF-8
 * text. The overload with a generator wraps that same line for use inside a job, where the
 * generator's record of the printer's style has to match what the bytes really left behind.
 */
#include "core/printing/arabic_esc_pos_text.h"

#include "core/printing/thermal_print_text.h"

namespace orvo {

QByteArray ArabicEscPosText::alignBytes(PosAlign align) {
  QByteArray out("\x1b\x61", 2);
  out.append(static_cast<char>(align == PosAlign::center ? 1 : (align == PosAlign::right ? 2 : 0)));
  return out;
}

QByteArray ArabicEscPosText::encodeLine(const QString& input, PosAlign align, bool bold, bool big) {
  const QString text = ThermalPrintText::withoutControls(input).trimmed();
  if (text.isEmpty()) return {};
  QByteArray out = alignBytes(align);
  if (bold) out += QByteArray("\x1b\x45\x01", 3);
  if (big) out += QByteArray("\x1d\x21\x11", 3);
  out += QByteArray("\x1c\x26", 2);
  out += text.toUtf8();
  out.append('\n');
  // The explicit length keeps the closing zero byte, which a plain C string would lose.
  if (big) out += QByteArray("\x1d\x21\x00", 3);
  if (bold) out += QByteArray("\x1b\x45\x00", 3);
  return out;
}

QByteArray ArabicEscPosText::encodeLine(EscPosGenerator& generator, const QString& text, PosAlign align, bool bold,
                                        bool big) {
  const QByteArray line = encodeLine(text, align, bold, big);
  if (line.isEmpty()) return {};
  QByteArray out;
  const EscPosTextStyle before = generator.currentStyle();
  // A line that sets bold or big itself also clears it at its end, so only a leftover it does not
  // set needs a reset here.
  if (before.bold && !bold) out += QByteArray("\x1b\x45\x00", 3);
  if ((before.width != 1 || before.height != 1) && !big) out += QByteArray("\x1d\x21\x00", 3);
  out += line;
  generator.noteStyle(EscPosTextStyle{align, false, 1, 1});
  return out;
}

}  // namespace orvo
