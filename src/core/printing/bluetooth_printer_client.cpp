/*
 * Recognises the virtual inner printer by its address or its name, either being enough. The
 * address is brought into one spelling first, so differences in case, dashes or missing zeros do
 * not matter.
 */
#include "core/printing/bluetooth_printer_client.h"

#include <QStringList>

namespace orvo {

QString BluetoothPrinterClient::normalizeMac(const QString& address) {
  QString text = address.trimmed();
  text.replace(QLatin1Char('-'), QLatin1Char(':'));
  QStringList parts = text.split(QLatin1Char(':'));
  // "a-1b-3" becomes "0A:1B:03". Longer groups are not shortened, and an empty address becomes
  // "00".
  for (QString& part : parts) part = part.toUpper().rightJustified(2, QLatin1Char('0'));
  return parts.join(QLatin1Char(':'));
}

bool BluetoothPrinterClient::isSunmiVirtualInnerPrinterName(const QString& displayName, const QString& address) {
  if (normalizeMac(address).toUpper() == QLatin1String("00:11:22:33:44:55")) return true;
  const QString name = displayName.trimmed().toLower();
  return name.contains(QLatin1String("innerprinter")) || name.contains(QLatin1String("inner printer"));
}

}  // namespace orvo
