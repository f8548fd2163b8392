#pragma once

// Reads ESC/POS job bytes the way a thermal printer would and draws what it would print, so tests and
// people can look at a receipt: printer text in 12 x 24 dot cells (double size doubles them), UTF-8 lines
// of the multi-byte mode, GS v 0 rasters dot for dot, feeds, the printer's own QR and barcode commands as
// labelled boxes, and the cut as a dashed line. It also keeps a transcript of the commands it met.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

namespace orvo::test {

struct EscPosDecoded {
  QImage page;              // paper dots wide, white paper, black print
  QStringList transcript;   // one entry per command or printed line, e.g. "TEXT center bold 2x2 OrvoPos"
  QStringList textLines;    // the printed text lines in order
  int rasters = 0;
  int cuts = 0;
  QStringList unknown;      // commands the decoder does not know
};

EscPosDecoded decodeEscPos(const QByteArray& bytes, int paperDots);

// Saves the decoded page under the build folder's "printing-previews" folder; answers the path.
QString saveEscPosPreview(const QByteArray& bytes, int paperDots, const QString& name);
// Saves any image there; answers the path.
QString savePreviewImage(const QImage& image, const QString& name);

}  // namespace orvo::test
