// The shortest round-trip digits against the standard library's own
// floating-point to_chars, which this build has: the browser build prints
// through the same code without it, so agreement here means the same text
// on both.

#include "platform/data/shortest_number.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace engine {
namespace {

std::string from_digits(const ShortestDecimal& d) {
  std::string text = d.negative ? "-" : "";
  text += d.digits.substr(0, 1);
  if (d.digits.size() > 1) text += '.' + d.digits.substr(1);
  char exp[16];
  std::snprintf(exp, sizeof exp, "e%c%02d", d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
  return text + exp;
}

template <typename T>
std::string reference_scientific(T value) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  return std::string(buf, r.ptr);
}

std::string reference_plain(float value) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

// Values where a shortcut goes wrong: powers of two (the gap below is half
// the gap above), the ends of the range, subnormals, and values whose
// closest short decimal does not read back.
std::vector<double> awkward_doubles() {
  std::vector<double> v = {1.0,
                           0.1,
                           0.3,
                           1e23,
                           9007199254740993.0,
                           5e-324,
                           1e-323,
                           2.2250738585072014e-308,
                           std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::min(),
                           299.04052734375,
                           0.1f,
                           123456789012345680.0,
                           9.999999999999999e22};
  for (int e = -1074; e <= 1023; e += 7) v.push_back(std::ldexp(1.0, e));
  for (int e = -300; e <= 300; e += 13) v.push_back(std::pow(10.0, e));
  return v;
}

TEST(ShortestNumberTest, DoublesMatchTheStandardLibrary) {
  std::vector<double> values = awkward_doubles();
  std::mt19937_64 random(7);
  for (int i = 0; i < 20000; ++i) {
    const double d = std::bit_cast<double>(random());
    if (std::isfinite(d) && d != 0) values.push_back(d);
  }
  for (double d : values) {
    for (double x : {d, -d})
      ASSERT_EQ(from_digits(shortest_decimal(x)), reference_scientific(x)) << std::hexfloat << x;
  }
}

TEST(ShortestNumberTest, FloatsMatchTheStandardLibraryInBothForms) {
  std::vector<float> values = {1.0f,
                               0.1f,
                               100.0f,
                               65.0f,
                               1e-5f,
                               123456.0f,
                               1e7f,
                               3.4e38f,
                               std::numeric_limits<float>::denorm_min(),
                               std::numeric_limits<float>::min(),
                               16777216.0f,
                               0.3f};
  for (int e = -149; e <= 127; ++e) values.push_back(std::ldexp(1.0f, e));
  std::mt19937 random(11);
  for (int i = 0; i < 30000; ++i) {
    const float f = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (std::isfinite(f) && f != 0) values.push_back(f);
  }
  for (float f : values) {
    for (float x : {f, -f}) {
      ASSERT_EQ(from_digits(shortest_decimal(x)), reference_scientific(x)) << std::hexfloat << x;
      ASSERT_EQ(shortest_text(x), reference_plain(x)) << std::hexfloat << x;
    }
  }
  for (float x : {0.0f, -0.0f, std::numeric_limits<float>::infinity(),
                  -std::numeric_limits<float>::infinity()})
    EXPECT_EQ(shortest_text(x), reference_plain(x));
}

}  // namespace
}  // namespace engine
