/*
 * Writes any JSON value as plain text by appending to one string, which is turned into a QString
 * at the end. appendTextForm chooses by type and calls itself for the contents of objects and
 * arrays; floating numbers go to appendNumber, which numberTextForm also calls directly. Texts are
 * copied without quotes or escapes, so the result cannot in general be parsed back as JSON.
 */
#include "core/utils/json_text_form.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace orvo {
namespace {

void appendTextForm(std::string& out, const Json& value);

void appendNumber(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "NaN";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-Infinity" : "Infinity";
    return;
  }
  // The sign bit is tested because -0.0 is not less than 0 and would lose its sign in a
  // comparison.
  if (std::signbit(value)) out += '-';
  const double magnitude = std::fabs(value);
  if (magnitude == 0) {
    out += "0.0";
    return;
  }

  // Shortest round-trip digits in scientific form, "d[.ddd]e±x".
  std::array<char, 64> buffer{};
  // With no precision given, to_chars writes the fewest digits that read back to the same double.
  // That is at most 17 digits plus a point and an exponent, so the buffer cannot run out.
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                    std::chars_format::scientific);
  const std::string_view sci(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
  const std::size_t ePos = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, ePos))
    if (c != '.') digits += c;
  int exponent = 0;
  // from_chars accepts a leading "-" but not "+", so a plus sign is stepped over first.
  std::from_chars(sci.data() + ePos + 1 + (sci[ePos + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);

  // point = position of the decimal point relative to the first digit (value = 0.digits × 10^point).
  const int k = static_cast<int>(digits.size());
  // 1234.5 arrives as "1.2345e+03": digits "12345", k = 5, exponent 3, point 4, so the point goes
  // after the fourth digit.
  const int point = exponent + 1;
  if (k <= point && point <= 21) {
    out += digits;
    // 5e20 has one digit and point 21, so twenty zeros follow the 5; 1e21 has point 22 and takes
    // the exponent form.
    out.append(static_cast<std::size_t>(point - k), '0');
    out += ".0";
  } else if (0 < point && point <= 21) {
    out += digits.substr(0, static_cast<std::size_t>(point));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(point));
  } else if (-6 < point && point <= 0) {
    out += "0.";
    // 0.00123 has digits "123" and point -2, so two zeros come before them. 1e-6 has point -5 and
    // still fits here; 1e-7 has point -6 and does not.
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else {
    out += digits[0];
    if (k > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'e';
    out += exponent < 0 ? '-' : '+';
    // The sign is already written, and to_string adds no padding, so "1e-07" from to_chars comes
    // out as "1e-7".
    out += std::to_string(std::abs(exponent));
  }
}

void appendTextForm(std::string& out, const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      out += "null";
      return;
    case Json::value_t::string:
      out += value.get_ref<const std::string&>();
      return;
    case Json::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      return;
    case Json::value_t::number_integer:
      out += std::to_string(value.get<std::int64_t>());
      return;
    case Json::value_t::number_unsigned:
      // Kept apart from the signed case because values above the signed 64-bit maximum would not
      // fit there.
      out += std::to_string(value.get<std::uint64_t>());
      return;
    case Json::value_t::number_float:
      appendNumber(out, value.get<double>());
      return;
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, member] : value.items()) {
        if (!first) out += ", ";
        first = false;
        out += key;
        out += ": ";
        appendTextForm(out, member);
      }
      out += '}';
      return;
    }
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const Json& element : value) {
        if (!first) out += ", ";
        first = false;
        appendTextForm(out, element);
      }
      out += ']';
      return;
    }
    case Json::value_t::binary: {
      out += '[';
      bool first = true;
      for (std::uint8_t byte : value.get_binary()) {
        if (!first) out += ", ";
        first = false;
        out += std::to_string(byte);
      }
      out += ']';
      return;
    }
  }
}

}  // namespace

QString jsonTextForm(const Json& value) {
  // A text at the top level is converted directly, with the same result as the general path but
  // without the extra copy.
  if (value.is_string()) return QString::fromStdString(value.get_ref<const std::string&>());
  std::string out;
  appendTextForm(out, value);
  return QString::fromStdString(out);
}

QString numberTextForm(double value) {
  std::string out;
  appendNumber(out, value);
  return QString::fromStdString(out);
}

}  // namespace orvo
