#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "core/utils/json.h"

namespace orvo {

// The printable content of one invoice rendered through a print template, read from the back end's
// print-json answer: structured items (blocks, or else sections), an HTML rendering, the paper width
// and the schema version. Immutable: every operation gives a new preview.
struct PosTemplatePreview {
  std::vector<Json> sections;  // empty when blocks were found
  std::vector<Json> blocks;
  std::optional<QString> html;
  std::optional<int> paperWidth;  // millimetres
  std::optional<QString> schemaVersion;

  // Reads an answer tolerantly: blocks only at the top level ("blocks", a non-empty list whose first
  // element is an object); sections, HTML and paper width searched under several keys at most eight
  // levels deep. Never throws.
  static PosTemplatePreview fromApiBody(const Json& body);

  // The blocks when there are any, else the sections.
  const std::vector<Json>& renderItems() const { return blocks.empty() ? sections : blocks; }
  // Sections or blocks, or an HTML of more than 20 characters once trimmed.
  bool hasContent() const;
  // Whether the HTML should be shown instead of the items: it has more than 20 characters and the
  // items are empty or hold no table with a row that shows text.
  bool preferHtmlPreview() const;

  // The reference written into the reference fields of the blocks, sections and HTML; when none takes
  // it, a bold "Ref" key-value item is inserted after the unpaid banner (or first). A blank reference
  // gives the preview unchanged.
  PosTemplatePreview withDraftRef(const QString& reference) const;
  // The bordered "UNPAID BILL" box put in front of the blocks, else of the sections; unchanged with neither.
  PosTemplatePreview withUnpaidBanner() const;

  // The two items this record creates.
  static Json unpaidBannerItem();
  static Json draftRefItem(const QString& reference);

  bool operator==(const PosTemplatePreview&) const = default;
};

}  // namespace orvo
