/*
 * Registers the drawable components and cleans text as it is set or appended through the methods
 * here.
 */
#include "platform/ui/graphic.h"

#include "platform/core/utf8.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Image);
ENGINE_REGISTER_COMPONENT(Panel);
ENGINE_REGISTER_COMPONENT(Text);

void Text::set_text(std::string_view utf8) {
  text = utf8_sanitized(utf8);
}

void Text::append(std::string_view utf8) {
  // Each piece is cleaned by itself, so a multi-byte character must arrive whole, not split
  // between two calls.
  text += utf8_sanitized(utf8);
}

}  // namespace engine
