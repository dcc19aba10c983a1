#include "platform/data/shortest_number.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {
namespace {

// Adds `step` (+1 or -1) to the last digit of a `precision`-digit decimal,
// keeping it `precision` digits long: 9.99e5 + 1 is 1.00e6, 1.00e6 - 1 is
// 9.99e5 (the grid below a power of ten is ten times finer).
void step_last_digit(std::string& digits, int& exponent, int step) {
  if (step > 0) {
    int i = static_cast<int>(digits.size()) - 1;
    while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9')
      digits[static_cast<std::size_t>(i--)] = '0';
    if (i >= 0) {
      ++digits[static_cast<std::size_t>(i)];
    } else {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++exponent;
    }
    return;
  }
  int i = static_cast<int>(digits.size()) - 1;
  while (i >= 0 && digits[static_cast<std::size_t>(i)] == '0')
    digits[static_cast<std::size_t>(i--)] = '9';
  --digits[static_cast<std::size_t>(i)];  // never below the leading non-zero digit
  if (digits[0] == '0') {
    digits.erase(digits.begin());
    digits.push_back('9');
    --exponent;
  }
}

template <typename T>
T read_back(const std::string& digits, int exponent) {
  std::string text = digits;
  text.insert(1, 1, '.');
  text += 'e';
  text += std::to_string(exponent);
  if constexpr (sizeof(T) == sizeof(float))
    return std::strtof(text.c_str(), nullptr);
  else
    return std::strtod(text.c_str(), nullptr);
}

template <typename T>
ShortestDecimal shortest(T value, int max_digits) {
  ShortestDecimal out;
  out.negative = std::signbit(value);
  const T magnitude = std::fabs(value);
  for (int precision = 1; precision <= max_digits; ++precision) {
    // The closest decimal of this many digits, correctly rounded by printf.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, static_cast<double>(magnitude));
    std::string digits;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
      if (*p != '.') digits += *p;
    int exponent = std::atoi(p + 1);
    bool found = read_back<T>(digits, exponent) == magnitude;
    if (!found && precision < max_digits) {
      // Where the gap below the value is narrower than above (a power of
      // two), the closest decimal can fall outside while its neighbour on
      // the other side reads back.
      const bool above = read_back<T>(digits, exponent) > magnitude;
      step_last_digit(digits, exponent, above ? -1 : 1);
      found = read_back<T>(digits, exponent) == magnitude;
    }
    if (found || precision == max_digits) {
      while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
      out.digits = std::move(digits);
      out.exponent = exponent;
      return out;
    }
  }
  return out;
}

}  // namespace

ShortestDecimal shortest_decimal(double value) {
  return shortest(value, 17);
}

ShortestDecimal shortest_decimal(float value) {
  return shortest(value, 9);
}

std::string shortest_text(float value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (value == 0) return std::signbit(value) ? "-0" : "0";
  const ShortestDecimal d = shortest_decimal(value);
  const int k = static_cast<int>(d.digits.size());
  const int n = d.exponent + 1;  // where the decimal point falls in the digits
  std::string fixed;
  if (n >= k) {
    // A whole number: written with its exact digits, not the shortest
    // followed by zeros (2^27 is 134217728, not 134217730). Every float
    // whose shortest form is whole is itself whole.
    char whole[64];
    std::snprintf(whole, sizeof whole, "%.0f", std::fabs(static_cast<double>(value)));
    fixed = whole;
  } else if (n > 0) {
    fixed = d.digits.substr(0, static_cast<std::size_t>(n)) + '.' +
            d.digits.substr(static_cast<std::size_t>(n));
  } else {
    fixed = "0." + std::string(static_cast<std::size_t>(-n), '0') + d.digits;
  }
  std::string scientific = d.digits.substr(0, 1);
  if (k > 1) scientific += '.' + d.digits.substr(1);
  char exp[16];
  std::snprintf(exp, sizeof exp, "e%c%02d", d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
  scientific += exp;
  std::string text = d.negative ? "-" : "";
  text += fixed.size() <= scientific.size() ? fixed : scientific;
  return text;
}

}  // namespace engine
