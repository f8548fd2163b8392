#pragma once

// The typefaces of the printer rasters (a Latin and an Arabic sans), loaded ahead of the first receipt.
// Until the rasters exist there is nothing to load.
#include <qcoro/qcorotask.h>

namespace orvo {

class ThermalReceiptFonts {
public:
  ThermalReceiptFonts() = delete;
  static QCoro::Task<void> warmUp() { co_return; }
};

}  // namespace orvo
