#pragma once
// What a widget shows: images (a sprite by name, or a plain colour), panels
// (an image that serves as a background) and texts. Drawing them is the
// renderer's business; here they are data, and they decide what pointer
// events can hit: a live graphic with `raycastTarget` set catches the
// pointer over its rectangle. Disabling the component hides it and lets the
// pointer through.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/data/registry.h"
#include "platform/math/rotation.h"

namespace engine {

class Graphic : public Component {
 public:
  Vec4 color{1, 1, 1, 1};  // RGBA, 0..1
  bool raycast_target = true;

  static void describe(ClassBuilder<Graphic>& c) {
    c.field("color", &Graphic::color);
    c.field("raycastTarget", &Graphic::raycast_target);
  }
};

class Image : public Graphic {
 public:
  std::string sprite;  // sprite name; empty draws the plain colour
  // Shown instead of `sprite` while not empty (a button's pressed look, the
  // aiming look of the fire-mode button). Cleared by setting it empty.
  std::string override_sprite;

  const std::string& shown_sprite() const {
    return override_sprite.empty() ? sprite : override_sprite;
  }

  static void describe(ClassBuilder<Image>& c) {
    c.inherit<Graphic>();
    c.field("sprite", &Image::sprite);
    c.field("overrideSprite", &Image::override_sprite);
  }
};

// A background image for a group of widgets.
class Panel : public Image {
 public:
  static void describe(ClassBuilder<Panel>& c) { c.inherit<Image>(); }
};

class Text : public Graphic {
 public:
  std::string text;  // UTF-8
  int font_size = 14;
  // Drawn with a dark rim 2 reference pixels wide, so that the text reads on
  // any background (a white road stripe, a bright floor).
  bool outline = false;

  // Replaces the text; bytes that are not UTF-8 become U+FFFD.
  void set_text(std::string_view utf8);
  // Adds to the end (typing a text in letter by letter).
  void append(std::string_view utf8);

  static void describe(ClassBuilder<Text>& c) {
    c.inherit<Graphic>();
    c.field("text", &Text::text);
    c.field("fontSize", &Text::font_size);
    c.field("outline", &Text::outline);
  }
};

}  // namespace engine
