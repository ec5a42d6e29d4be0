// Values beyond every integer the display and the evaluator convert to: they saturate
// instead of converting with undefined behaviour (the sanitizer build checks the
// conversions themselves with float-cast-overflow).
#include "expr/double_cast.h"
#include "tests/expr/expr_fixture.h"

#include <cmath>
#include <limits>

namespace {

TEST(DoubleCast, SaturatesAtTheLimitsAndKeepsWhatFits) {
  struct Case {
    double in;
    int64_t out;
  } cases[] = {
      {1e30, INT64_MAX}, {-1e30, INT64_MIN}, {9223372036854775808.0, INT64_MAX},
      {-9223372036854775808.0, INT64_MIN}, {std::numeric_limits<double>::infinity(), INT64_MAX},
      {-std::numeric_limits<double>::infinity(), INT64_MIN}, {std::nan(""), 0}, {-7.9, -7}, {65535.5, 65535},
  };
  for (const Case& c : cases) EXPECT_EQ(expr::DoubleToInt64(c.in), c.out) << c.in;
  EXPECT_EQ(expr::DoubleToFloat(1e300), std::numeric_limits<float>::max());
  EXPECT_EQ(expr::DoubleToFloat(-1e300), -std::numeric_limits<float>::max());
  EXPECT_EQ(expr::DoubleToFloat(1.5), 1.5f);
  EXPECT_TRUE(std::isinf(expr::DoubleToFloat(std::numeric_limits<double>::infinity())));
}

}  // namespace

namespace exprtest {
namespace {

using OutOfRangeTest = ExprTest;

TEST_F(OutOfRangeTest, HugeValuesDisplayAndStoreWithoutWrapping) {
  EXPECT_EQ(Watch("1e30"), "double        1e+30");
  EXPECT_EQ(Watch("-1e30"), "double       -1e+30");
  EXPECT_EQ(Watch("30000000000000000000000"), "UNDEFINED -1 (0xFFFFFFFF)");
  EXPECT_EQ(Eval("i = 1e30", expr::kModeEvaluate), 0);
  EXPECT_EQ(Watch("i"), "int -1 (0xffff)");
  EXPECT_EQ(Eval("i = -1e30", expr::kModeEvaluate), 0);
  EXPECT_EQ(Watch("i"), "int 0 (0x0)");
}

}  // namespace
}  // namespace exprtest
