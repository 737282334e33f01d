#include "platform/text/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace platform {
namespace {

struct FloatCase {
  float value;
  const char* text;
};

TEST(FormatGeneral, FloatShortestDigits) {
  const float inf = std::numeric_limits<float>::infinity();
  const FloatCase cases[] = {
      {150000000.0f, "150000000"}, {19.99998f, "19.99998"},  {0.05f, "0.05"},
      {3.25e9f, "3250000000"},     {1e15f, "1E+15"},          {2.5e-6f, "2.5E-06"},
      {3.4028235e38f, "3.4028235E+38"}, {2537.5f, "2537.5"},  {-0.0f, "0"},
      {0.0f, "0"},                 {-12.5f, "-12.5"},         {inf, "Infinity"},
      {-inf, "-Infinity"},         {0.1f, "0.1"},             {1e-5f, "0.00001"},
      {1e-6f, "1E-06"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatGeneral(c.value), c.text) << c.text;
  EXPECT_EQ(FormatGeneral(std::numeric_limits<float>::quiet_NaN()), "NaN");
}

}  // namespace
}  // namespace platform
