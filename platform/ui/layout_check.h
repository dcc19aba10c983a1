#pragma once
// A check of what the screen shows now, in the terms a phone player feels:
// every touch target (a live button, stick, virtual button or interactable
// slider, shown and inside an active canvas) wholly on the screen, no two
// targets overlapping, targets at least a fingertip wide and texts tall
// enough to read, in millimetres at the screen's density (screen.h).
//
// It reads the widgets' rectangles and changes nothing, so tests run it
// headless at any screen size and the window tests run it on what they
// draw. Drag surfaces (the aim area) lie under other targets by design and
// are not targets here.

#include <string>
#include <vector>

#include "platform/ui/rect_transform.h"

namespace engine {

class Engine;

struct LayoutTarget {
  std::string path;    // the widget's object path
  Rect rect;           // screen pixels
  float shown = 1;     // share of its area on the screen, 0..1
  float width_mm = 0;  // at the screen's density
  float height_mm = 0;
};

struct LayoutText {
  std::string path;
  float height_mm = 0;  // the font's size on the screen
};

struct LayoutReport {
  std::vector<LayoutTarget> targets;
  std::vector<LayoutText> texts;  // non-empty texts shown now
  // Pairs of target paths whose rectangles share area.
  std::vector<std::pair<std::string, std::string>> overlaps;

  // Targets not wholly on the screen.
  std::vector<const LayoutTarget*> cut() const;
  // Targets narrower or lower than `mm`, texts lower than `text_mm`.
  std::vector<const LayoutTarget*> small_targets(float mm) const;
  std::vector<const LayoutText*> small_texts(float text_mm) const;
};

inline constexpr float kMinTouchTargetMm = 9.0f;
inline constexpr float kMinTextMm = 2.5f;

LayoutReport check_layout(Engine& engine);

}  // namespace engine
