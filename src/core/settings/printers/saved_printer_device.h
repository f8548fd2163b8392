#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

#include "core/printing/thermal_paper_width.h"
#include "core/utils/json.h"
#include "core/settings/printers/kot_font_sizes.h"
#include "core/settings/printers/printer_connection_kind.h"

namespace orvo {

// One saved printer of one role (receipt or kitchen). The queue name serves Windows queue printers, host
// and port network printers, the Bluetooth address Bluetooth printers; the four margins (0..99) go to the
// encoders.
struct SavedPrinterDevice {
  QString id;
  PrinterConnectionKind kind = PrinterConnectionKind::tcp;
  QString displayName = QStringLiteral("Printer");
  std::optional<QString> queueName;
  std::optional<QString> host;
  int port = 9100;
  std::optional<QString> bluetoothAddress;
  ThermalPaperWidth paperWidth = ThermalPaperWidth::mm80;
  std::optional<QDateTime> connectedAt;  // the last successful check, in UTC
  int marginTop = 0;
  int marginBottom = 0;
  int marginLeft = 0;
  int marginRight = 0;
  KotFontSizes kotFonts;

  // Each member under its own name; a missing or null member gives its default. Texts must be texts and
  // the port a number, else RecordFormatError. The kind, paper width and time fall back to tcp, 80 mm and
  // none when unreadable; margins take a number's integer part or a text's integer, else 0, within 0..99.
  static SavedPrinterDevice fromJson(const Json& json);
  // All fourteen members in declaration order; the time as ISO-8601 text or null.
  Json toJson() const;
  // A JSON array text of printers as older versions kept them in the preferences: the objects that read,
  // without those whose id is empty, in order. Anything unreadable gives an empty list.
  static QList<SavedPrinterDevice> listFromJsonString(const std::optional<QString>& text);

  struct Changes {
    std::optional<ThermalPaperWidth> paperWidth{};
    std::optional<QDateTime> connectedAt{};
  };
  SavedPrinterDevice copyWith(const Changes& changes) const;

  // Where the printer is reached: a usb printer's queue (else its name), host ":" port, a Bluetooth
  // address (else the host, else the name), a built-in printer's name.
  QString routeLabel() const;
  // code "|" route label in lower case "|" queue name "|" Bluetooth address: printers with equal keys are
  // the same printer.
  QString dedupeKey() const;

  // A margin read from JSON: a number's integer part, else its text as an integer, else 0; within 0..99.
  static int parseMargin(const Json& value);
  static int clampMargin(qint64 value);
  // A JSON number's integer part, kept within the 64-bit range.
  static qint64 integerPart(const Json& number);

  bool operator==(const SavedPrinterDevice&) const = default;
};

}  // namespace orvo
