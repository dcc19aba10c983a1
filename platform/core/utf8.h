#pragma once
// UTF-8 text as the game meets it: texts typed in letter by letter, texts
// shown on screen, stored keys. A character is a Unicode code point; overlong
// forms, surrogates and values past U+10FFFF are malformed.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// True when the whole text is well-formed UTF-8.
bool utf8_valid(std::string_view utf8);
// The characters (code points) of a text, each as its own UTF-8 string, in
// order; malformed bytes each come out as U+FFFD.
std::vector<std::string> utf8_characters(std::string_view utf8);
// The text with malformed bytes replaced by U+FFFD.
std::string utf8_sanitized(std::string_view utf8);

}  // namespace engine
