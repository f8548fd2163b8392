#pragma once

// Arabic lines sent to printers that print UTF-8 in their multi-byte mode.
#include <QByteArray>
#include <QString>

#include "core/printing/esc_pos_generator.h"

namespace orvo {

class ArabicEscPosText {
public:
  ArabicEscPosText() = delete;

  // The trimmed text, without its control characters, as one line: ESC a n, ESC E 1 when bold, GS ! 17 when big, FS &, the UTF-8 bytes
  // and LF, then GS ! 0 when big and ESC E 0 when bold. A blank text gives nothing.
  static QByteArray encodeLine(const QString& text, PosAlign align, bool bold = false, bool big = false);
  // 27 97 0, 1 or 2.
  static QByteArray alignBytes(PosAlign align);

  // The same line within a job: a bold or double size left over from the generator's last text that the
  // line would not reset is turned off first, and afterwards the generator knows the printer's style
  // (the line's alignment, not bold, 1 x 1), so the next printer text sets what it needs.
  static QByteArray encodeLine(EscPosGenerator& generator, const QString& text, PosAlign align, bool bold = false,
                               bool big = false);
};

}  // namespace orvo
