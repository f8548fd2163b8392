#pragma once

#include <QString>

#include <optional>

#include "core/utils/json.h"

namespace orvo {

// The style of one kind of kitchen-ticket line: a size step 1..8 and bold.
struct KotLineStyle {
  int size = 1;
  bool bold = false;

  // A text: "big" (trimmed, any case) is size 2, any other text size 1. An object: "size" as a number
  // (its integer part) or a text ("big" is 2, else an integer, else 1), clamped to 1..8; "bold" true for
  // true, the number 1 or the text "true". Anything else: size 1, not bold.
  static KotLineStyle fromJson(const Json& json);
  // {"size": clampedSize(), "bold": bold}
  Json toJson() const;

  struct Changes {
    std::optional<int> size{};
    std::optional<bool> bold{};
  };
  // A new size is clamped to 1..8.
  KotLineStyle copyWith(const Changes& changes) const;
  int clampedSize() const;

  bool operator==(const KotLineStyle&) const = default;
};

// The eight line styles of a printer's kitchen tickets. A default-constructed value holds the defaults.
struct KotFontSizes {
  KotLineStyle title{2, true};
  KotLineStyle ref{2, true};
  KotLineStyle orderType{2, true};
  KotLineStyle time{2, false};
  KotLineStyle customer{2, false};
  KotLineStyle item{3, true};
  KotLineStyle addon{2, true};
  KotLineStyle total{2, true};

  // Not an object: the defaults. An object: each key through KotLineStyle::fromJson (a missing key is
  // size 1, not bold); then tickets saved before the sizes grew (item, addon, time and customer all
  // size 1) get the current sizes of those four.
  static KotFontSizes fromJson(const Json& json);
  // The eight keys "title", "ref", "orderType", "time", "customer", "item", "addon", "total".
  Json toJson() const;
  // Missing, blank or unreadable text gives the defaults.
  static KotFontSizes fromJsonString(const std::optional<QString>& text);
  QString toJsonString() const;

  struct Changes {
    std::optional<KotLineStyle> title{};
    std::optional<KotLineStyle> ref{};
    std::optional<KotLineStyle> orderType{};
    std::optional<KotLineStyle> time{};
    std::optional<KotLineStyle> customer{};
    std::optional<KotLineStyle> item{};
    std::optional<KotLineStyle> addon{};
    std::optional<KotLineStyle> total{};
  };
  KotFontSizes copyWith(const Changes& changes) const;

  bool operator==(const KotFontSizes&) const = default;
};

}  // namespace orvo
