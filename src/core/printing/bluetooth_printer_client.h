#pragma once

#include <QString>

namespace orvo {

// Bluetooth printers print on Android builds only; on this platform only the question the printer facade
// asks remains.
class BluetoothPrinterClient {
public:
  BluetoothPrinterClient() = delete;

  // The address (dashes read as colons, each group upper-cased and padded to two digits) is the fixed
  // address of the virtual inner printer of Sunmi devices, 00:11:22:33:44:55, or the trimmed, lower-cased
  // name contains "innerprinter" or "inner printer".
  static bool isSunmiVirtualInnerPrinterName(const QString& displayName, const QString& address);
  static QString normalizeMac(const QString& address);
};

// The device's built-in printer exists on Android builds only.
class InternalPrinterClient {
public:
  InternalPrinterClient() = delete;
  static bool isAvailable() { return false; }
};

}  // namespace orvo
