#pragma once

#include "platform/async/clock.h"

namespace orvo {

// The machine's wall clock.
class SystemClock final : public Clock {
public:
  QDateTime now() const override;
  qint64 nowMs() const override;
};

}  // namespace orvo
