// Canvases on screens of every shape: the scale that keeps the whole
// reference area on the screen, widgets anchored to corners moving out to
// them, and the safe area keeping them clear of notches.

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout_check.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"
#include "tests/support/engine_fixture.h"

namespace engine {
namespace {

class CanvasFit : public testing::EngineTest {
 protected:
  void SetUp() override {
    // A pause button in the top-right corner, 16 px in; a stick in the
    // bottom-left corner; an old-style centre-anchored button beside them.
    write_scene("Hud", R"({"objects": [{"name": "Canvas", "components": [
      {"type": "Canvas", "fitInside": true}, {"type": "RectTransform"}], "children": [
      {"name": "Pause", "position": [-16, -16, 0], "components": [{"type": "RectTransform",
        "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "sizeDelta": [110, 100]},
        {"type": "Button"}]},
      {"name": "Stick", "position": [16, 16, 0], "components": [{"type": "RectTransform",
        "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [210, 210]},
        {"type": "Button"}]},
      {"name": "Old", "position": [590, 320, 0], "components": [{"type": "RectTransform",
        "sizeDelta": [70, 60]}, {"type": "Button"}]}]}]})");
    make_engine();
    ASSERT_EQ(engine().load_scene_now("Hud"), "");
  }
  Rect rect(const char* path) {
    return engine().find_by_path(path)->get_component<RectTransform>()->screen_rect();
  }
  Screen& screen() { return engine().service<Screen>(); }
};

TEST_F(CanvasFit, ScalesByTheSmallerRatioAndCornersFollowTheScreen) {
  struct Case {
    int w, h;
    float scale;
  };
  for (const Case c :
       {Case{1280, 720, 1}, Case{2400, 1080, 1.5f}, Case{1024, 768, 0.8f}, Case{3440, 1440, 2}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    screen().set_size(c.w, c.h);
    const Canvas& canvas = *engine().find_by_path("Canvas")->get_component<Canvas>();
    EXPECT_FLOAT_EQ(canvas.scale_factor(), c.scale);
    const Rect pause = rect("Canvas/Pause");
    EXPECT_FLOAT_EQ(pause.max().x, c.w - 16 * c.scale);
    EXPECT_FLOAT_EQ(pause.max().y, c.h - 16 * c.scale);
    EXPECT_FLOAT_EQ(pause.size.x, 110 * c.scale);
    EXPECT_FLOAT_EQ(rect("Canvas/Stick").min.x, 16 * c.scale);
  }
  // Scaled halfway between the width and height ratios instead, a 4:3
  // screen loses its sides: the centre-anchored button near the old right
  // edge is cut, as the layout check reports; the anchored ones are not.
  engine().find_by_path("Canvas")->get_component<Canvas>()->fit_inside = false;
  screen().set_size(1024, 768);
  const LayoutReport report = check_layout(engine());
  ASSERT_EQ(report.cut().size(), 1u);
  EXPECT_EQ(report.cut()[0]->path, "Canvas/Old");
}

TEST_F(CanvasFit, TheSafeAreaKeepsCornerWidgetsClearOfANotch) {
  screen().set_size(2400, 1080);
  screen().set_safe_insets(100, 40, 30, 0);  // a notch on the left, bars at right and bottom
  const Canvas& canvas = *engine().find_by_path("Canvas")->get_component<Canvas>();
  EXPECT_FLOAT_EQ(canvas.scale_factor(), 1050.0f / 720);  // the safe height is the limit
  EXPECT_FLOAT_EQ(rect("Canvas/Stick").min.x, 100 + 16 * canvas.scale_factor());
  EXPECT_FLOAT_EQ(rect("Canvas/Stick").min.y, 30 + 16 * canvas.scale_factor());
  EXPECT_FLOAT_EQ(rect("Canvas/Pause").max().x, 2400 - 40 - 16 * canvas.scale_factor());
  // Insets larger than the screen leave a pixel rather than a negative area.
  screen().set_safe_insets(3000, 3000, -5, 0);
  EXPECT_GE(screen().safe_size().x, 1);
  EXPECT_LE(screen().safe_min().x + screen().safe_size().x, 2400);
  EXPECT_FLOAT_EQ(screen().safe_min().y, 0);
}

TEST_F(CanvasFit, TargetsAreMeasuredInMillimetresAtTheScreensDensity) {
  screen().set_size(2400, 1080);
  screen().set_dpi(400);
  LayoutReport report = check_layout(engine());
  // The pause button: 110 x 100 reference px at 1.5 screen px each.
  const LayoutTarget* pause = nullptr;
  for (const LayoutTarget& t : report.targets)
    if (t.path == "Canvas/Pause") pause = &t;
  ASSERT_NE(pause, nullptr);
  EXPECT_NEAR(pause->width_mm, 165 / 400.0f * 25.4f, 1e-3f);
  EXPECT_NEAR(pause->height_mm, 150 / 400.0f * 25.4f, 1e-3f);
  EXPECT_EQ(report.small_targets(kMinTouchTargetMm).size(), 1u);  // the old 70 x 60 one
  screen().set_dpi(0);                                            // unknown: the reference density
  EXPECT_FLOAT_EQ(screen().dpi(), Screen::kReferenceDpi);
}

}  // namespace
}  // namespace engine
