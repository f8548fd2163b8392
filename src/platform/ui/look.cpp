#include "platform/ui/look.h"

namespace orvo {

namespace {

QColor rgb(const char* hex) { return QColor(QLatin1String(hex)); }

}  // namespace

LookTokens lookTokens(Look look) {
  switch (look) {
    case Look::Modern:
      return {{.primary = rgb("#2563EB"),
               .onPrimary = rgb("#F8FAFC"),
               .surface = rgb("#FFFFFF"),
               .onSurface = rgb("#020817"),
               .background = rgb("#F8FAFC"),
               .border = rgb("#E2E8F0"),
               .muted = rgb("#64748B"),
               .success = rgb("#16A34A"),
               .error = rgb("#EF4444"),
               .warning = rgb("#F59E0B")},
              10};
    case Look::Classic:
      break;
  }
  return {{.primary = rgb("#337AB7"),
           .onPrimary = rgb("#FFFFFF"),
           .surface = rgb("#FFFFFF"),
           .onSurface = rgb("#1A1A1A"),
           .background = rgb("#F2F2F2"),
           .border = rgb("#D8D8D8"),
           .muted = rgb("#6B6B6B"),
           .success = rgb("#5CB85C"),
           .error = rgb("#D9534F"),
           .warning = rgb("#F0AD4E")},
          4};
}

}  // namespace orvo
