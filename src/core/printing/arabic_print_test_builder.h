#pragma once

// The page a user prints to choose how a printer gets Arabic: a few English lines printed by the
// printer itself and three Arabic sample lines in the chosen mode.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

#include <qcoro/qcorotask.h>

#include "core/printing/arabic_print_mode.h"
#include "core/printing/thermal_paper_width.h"

namespace orvo {

class ArabicPrintTestBuilder {
public:
  ArabicPrintTestBuilder() = delete;

  // The product's name in Arabic, a city with a postal code and a code, and an invoice title line.
  static QStringList arabicSamples();

  // A complete ESC/POS job. The name line (the printer's kind and route) goes out as printer text: the
  // characters it cannot carry are left out ("?" when none is left), so a queue named in another script
  // still prints its page.
  static QCoro::Task<QByteArray> build(QString nameLine, ArabicPrintMode mode, ThermalPaperWidth paperWidth);
  // The same page drawn as a PNG for a document printer; nothing when no line could be drawn.
  static QCoro::Task<std::optional<QByteArray>> buildPng(QString nameLine, ArabicPrintMode mode,
                                                         ThermalPaperWidth paperWidth);
};

}  // namespace orvo
