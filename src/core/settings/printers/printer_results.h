#pragma once

#include <QString>

#include <optional>

namespace orvo {

// The outcome of one send to a printer.
struct PrinterPrintResult {
  bool success = false;
  std::optional<QString> message;  // the reason of a failure
  std::optional<QString> route;    // where the bytes went: "TCP host:port", a Windows queue

  static PrinterPrintResult ok(std::optional<QString> route = std::nullopt) { return {true, std::nullopt, std::move(route)}; }
  static PrinterPrintResult failure(QString message, std::optional<QString> route = std::nullopt) {
    return {false, std::move(message), std::move(route)};
  }

  bool operator==(const PrinterPrintResult&) const = default;
};

// The outcome of a printer check (and of checking and saving one).
struct PrinterConnectResult {
  bool success = false;
  std::optional<QString> message;

  static PrinterConnectResult ok(QString message) { return {true, std::move(message)}; }
  static PrinterConnectResult failure(QString message) { return {false, std::move(message)}; }

  bool operator==(const PrinterConnectResult&) const = default;
};

}  // namespace orvo
