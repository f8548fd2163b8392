/*
 * Translates connection kinds to their stored codes and value names and back. fromCode compares
 * against the results of code and valueName, so a new spelling in either one also changes which
 * saved texts are recognised.
 */
#include "core/settings/printers/printer_connection_kind.h"

#include <array>

namespace orvo::printer_connection_kind {

namespace {
// fromCode searches this list alone, so a kind added to the enum must be added here too, or its
// own code would not be read back.
constexpr std::array kAll{PrinterConnectionKind::usb, PrinterConnectionKind::tcp, PrinterConnectionKind::bluetooth,
                          PrinterConnectionKind::internal};
}  // namespace

QString code(PrinterConnectionKind kind) {
  switch (kind) {
    case PrinterConnectionKind::usb: return QStringLiteral("USB");
    case PrinterConnectionKind::tcp: return QStringLiteral("TCP");
    case PrinterConnectionKind::bluetooth: return QStringLiteral("Bluetooth");
    case PrinterConnectionKind::internal: return QStringLiteral("Built-in");
  }
  // Reached only by a value outside the enumerators, since each of them returns above.
  return {};
}

QString valueName(PrinterConnectionKind kind) {
  switch (kind) {
    case PrinterConnectionKind::usb: return QStringLiteral("usb");
    case PrinterConnectionKind::tcp: return QStringLiteral("tcp");
    case PrinterConnectionKind::bluetooth: return QStringLiteral("bluetooth");
    case PrinterConnectionKind::internal: return QStringLiteral("internal");
  }
  return {};
}

std::optional<PrinterConnectionKind> fromCode(const std::optional<QString>& text) {
  // A missing text becomes an empty one, which equals no code or name and so ends in nullopt.
  const QString wanted = text.value_or(QString()).trimmed().toUpper();
  for (const PrinterConnectionKind kind : kAll) {
    if (code(kind).toUpper() == wanted || valueName(kind).toUpper() == wanted) return kind;
  }
  if (wanted == QLatin1String("WINDOWS")) return PrinterConnectionKind::usb;
  if (wanted == QLatin1String("INTERNAL") || wanted == QLatin1String("BUILT-IN") ||
      wanted == QLatin1String("BUILTIN")) {
    return PrinterConnectionKind::internal;
  }
  return std::nullopt;
}

QList<PrinterConnectionKind> availableOnPlatform() { return {PrinterConnectionKind::usb, PrinterConnectionKind::tcp}; }

}  // namespace orvo::printer_connection_kind
