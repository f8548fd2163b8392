#pragma once

// Builders of the renderer's blocks, shared by the block dispatch and the table block.
#include <QString>

#include "core/printing/print_alignment.h"
#include "core/printing/template_render_nodes.h"
#include "core/printing/template_renderer.h"
#include "core/utils/json.h"

namespace orvo::render {

struct BlockContext {
  const TemplateRenderOptions& options;
  int viewWidth;

  // A paragraph in the page's typefaces.
  std::unique_ptr<TextNode> text(const QString& text, double fontPx, int weight, LayoutAlign align, bool rightToLeft,
                                 double lineHeight = 0, bool underline = false) const;
};

// The block's node, or null when the block draws nothing.
NodePtr buildBlock(const Json& block, const BlockContext& context);
// The "table" block in its column form or its line-and-cell form.
NodePtr buildTableBlock(const Json& block, const BlockContext& context);

// "center" centre; "right"/"end" right; "left"/"start" left; anything else the start of the direction.
LayoutAlign previewTextAlign(const Json& value);

}  // namespace orvo::render
