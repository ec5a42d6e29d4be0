// Doubles turned into the evaluator's integers and floats without undefined behaviour: a
// value beyond the target type saturates at its limit (NaN becomes 0), so "eval 1e30"
// shows a well-defined word instead of whatever the conversion happened to give.
// Left out: rounding; conversions truncate toward zero as before.
#pragma once
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace expr {

inline int64_t DoubleToInt64(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9223372036854775808.0) return INT64_MAX;  // 2^63
  if (v < -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(v);
}

inline float DoubleToFloat(double v) {
  if (std::isnan(v) || std::isinf(v)) return static_cast<float>(v);
  if (v > FLT_MAX) return FLT_MAX;
  if (v < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(v);
}

}  // namespace expr
