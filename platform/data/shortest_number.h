#pragma once
// The shortest decimal text that reads back as the same number: what the
// JSON printer writes for doubles and what the game logs for floats.
//
// Written on the C library's correctly rounded printf and strtod rather than
// the standard's floating-point to_chars, which the browser build's library
// lacks, so that every build prints the same text. Of the shortest digit
// strings that read back the same, the one closest to the value is taken
// (what to_chars gives too).

#include <string>

namespace engine {

// A finite non-zero number as digits d0.d1d2... times 10^exponent.
struct ShortestDecimal {
  bool negative = false;
  std::string digits;  // no leading or trailing zeros; at most 17 (9 for a float)
  int exponent = 0;
};

// For a finite non-zero value.
ShortestDecimal shortest_decimal(double value);
ShortestDecimal shortest_decimal(float value);

// The text std::to_chars(first, last, value) writes for a float in its
// plain form: the shorter of fixed and scientific notation (fixed on a tie),
// "inf", "-inf", "nan", "0" or "-0" for those.
std::string shortest_text(float value);

}  // namespace engine
