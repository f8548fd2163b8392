#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace orvo {

// How a saved printer is reached: a Windows print queue (`usb`, whatever port the queue drives), raw TCP,
// a paired Bluetooth printer or the device's built-in printer (the last two only on Android builds).
enum class PrinterConnectionKind { usb, tcp, bluetooth, internal };

namespace printer_connection_kind {

// What rows and JSON store and the connection dialog shows: "USB", "TCP", "Bluetooth", "Built-in".
QString code(PrinterConnectionKind kind);
QString valueName(PrinterConnectionKind kind);  // "usb", "tcp", "bluetooth", "internal"

// Trimmed and upper-cased: the first kind whose code or value name matches; then "WINDOWS" gives usb and
// "INTERNAL", "BUILT-IN", "BUILTIN" give internal. Anything else gives nothing (readers then use tcp).
std::optional<PrinterConnectionKind> fromCode(const std::optional<QString>& text);

// The kinds offered on this platform: usb and tcp.
QList<PrinterConnectionKind> availableOnPlatform();

}  // namespace printer_connection_kind

}  // namespace orvo
