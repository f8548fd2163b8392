#pragma once

#include <QString>

#include <optional>

namespace orvo {

// A waiter of the branch, as the selling side picks one for a sale or a draft.
struct PosWaiter {
  QString id;
  QString name;
  std::optional<QString> nameAr;
  QString code;
  int sortOrder = 0;
  bool active = true;

  bool operator==(const PosWaiter&) const = default;
};

}  // namespace orvo
