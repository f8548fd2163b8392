#pragma once

namespace orvo {

// Like std::clamp, but defined when the bounds cross: when lo > hi the lower bound wins and lo is
// returned whatever v is. Otherwise v limited to [lo, hi]; a value that compares neither below lo
// nor above hi (NaN) comes back unchanged, as with std::clamp.
template <typename T>
constexpr T clampSafe(T v, T lo, T hi) {
  if (hi < lo) return lo;
  if (v < lo) return lo;
  if (hi < v) return hi;
  return v;
}

}  // namespace orvo
