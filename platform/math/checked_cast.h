#pragma once
// Float-to-integer conversions of values that come from data or from long
// runs. A plain cast of NaN or of a value beyond the integer's range is
// undefined; these give 0 for NaN and stop at the range's ends.

#include <cmath>
#include <cstdint>
#include <limits>

namespace engine {

template <class Int>
Int saturating_cast(double v) {
  static_assert(std::numeric_limits<Int>::is_integer);
  if (std::isnan(v)) return 0;
  // The limits as doubles: the upper one may round up, hence >=.
  constexpr double lo = static_cast<double>(std::numeric_limits<Int>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<Int>::max());
  if (v <= lo) return std::numeric_limits<Int>::min();
  if (v >= hi) return std::numeric_limits<Int>::max();
  return static_cast<Int>(v);
}

inline int saturating_int(double v) {
  return saturating_cast<int>(v);
}

}  // namespace engine
