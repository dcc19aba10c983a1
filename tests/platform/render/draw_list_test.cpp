// What a frame would draw, gathered from the scene without a window: meshes
// from scene data grouped for instanced drawing, bodies between fixed steps,
// particles, and widgets in drawing order with their looks.

#include "platform/render/draw_list.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/particles/particle_system.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/drawn_poses.h"
#include "platform/render/fade_layer.h"
#include "platform/render/font.h"
#include "platform/render/sprite_atlas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/screen.h"
#include "tests/support/engine_fixture.h"

namespace engine {
namespace {

class DrawListTest : public testing::EngineTest {
 protected:
  DrawList draw() {
    DrawList list;
    build_draw_list(engine(), nullptr, list);
    return list;
  }
};

Vec3 translation(const Mat4& m) {
  return Vec3(m[3]);
}

TEST_F(DrawListTest, MeshesFromSceneDataAreGroupedByShape) {
  std::string city;
  for (int i = 0; i < 1000; ++i)
    city += std::string(i ? "," : "") + R"({"name": "B)" + std::to_string(i) +
            R"(", "position": [)" + std::to_string(i % 40 - 20) + ", 0, " +
            std::to_string(100 + i / 40) + R"(], "components": [{"type": "MeshRenderer"}]})";
  write_scene("Models", R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -30],
     "components": [{"type": "Camera"}]},
    {"name": "Behind", "position": [0, 0, -60], "components": [{"type": "MeshRenderer"}]},
    {"name": "Car", "position": [10, 0, 0], "rotation": [0, 90, 0], "scale": [2, 2, 2], "children": [
      {"name": "Body", "position": [0, 1, 3], "components": [
        {"type": "MeshRenderer", "mesh": "Box", "size": [1.8, 0.6, 4], "color": [0, 0, 0, 1],
         "material": "paint"}]},
      {"name": "Wheel", "position": [1, 0, 1], "components": [
        {"type": "MeshRenderer", "mesh": "Cylinder", "size": [0.6, 0.3, 0.6]}]},
      {"name": "Hidden", "active": false, "components": [{"type": "MeshRenderer", "mesh": "Sphere"}]}]},
    {"name": "City", "children": [)" +
                            city + "]}]}");
  ASSERT_EQ(engine().load_scene_now("Models"), "");
  const DrawList list = draw();
  ASSERT_TRUE(list.has_camera);
  EXPECT_EQ(list.meshes[static_cast<int>(PrimitiveMesh::Box)].size(), 1001u);
  EXPECT_EQ(list.meshes[static_cast<int>(PrimitiveMesh::Cylinder)].size(), 1u);
  EXPECT_TRUE(list.meshes[static_cast<int>(PrimitiveMesh::Sphere)].empty()) << "inactive";
  // Nearest first: the car's body, then the city's front row.
  for (std::size_t i = 1; i < list.meshes[0].size(); ++i)
    ASSERT_LE(glm::distance(translation(list.meshes[0][i - 1].model), list.camera_position),
              glm::distance(translation(list.meshes[0][i].model), list.camera_position));

  // A part of a compound model is drawn where its object is, with its size
  // and its parent's scale folded in.
  const GameObject& body = *engine().find_by_path("Car/Body");
  const MeshInstance& drawn = list.meshes[0][0];
  const Vec3 at = translation(drawn.model);
  EXPECT_NEAR(glm::distance(at, body.transform().position()), 0, 1e-4f);
  EXPECT_NEAR(glm::length(Vec3(drawn.model[2])), 4 * 2, 1e-4f);
  EXPECT_EQ(drawn.color, Vec4(0, 0, 0, 1));
  EXPECT_EQ(drawn.material, Material::Paint);
  EXPECT_EQ(list.meshes[0][1].material, Material::None) << "no material: the plain colour";
}

TEST_F(DrawListTest, BadLooksFailTheLoad) {
  struct Case {
    const char* component;
    const char* says;  // besides the object's name
  };
  const Case cases[] = {
      {R"({"type": "MeshRenderer", "mesh": "Pyramid"})", "Pyramid"},
      {R"({"type": "MeshRenderer", "material": "marble"})",
       "unknown material \"marble\" (none, asphalt"},
      {R"({"type": "MeshRenderer", "material": 3})", "material"},
      {R"({"type": "ParticleSystem", "renderer": {"endSize": -1}})", "endSize"},
      {R"({"type": "ParticleSystem", "renderer": {"additve": true}})", "additve"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    write_scene("Bad", std::string(R"({"objects": [{"name": "Thing", "components": [)") +
                           c.component + "]}]}");
    const std::string error = engine().load_scene_now("Bad");
    EXPECT_NE(error.find("Thing"), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

// What stands within the sun's box casts; the ground, what glows and what
// lies far outside the box do not.
TEST_F(DrawListTest, ShadowCastersAreTheStandingMeshesNearTheView) {
  write_scene("Shade", R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 2, -10],
     "components": [{"type": "Camera"}]},
    {"name": "Sun", "rotation": [60, 30, 0], "components": [{"type": "DirectionalLight"}]},
    {"name": "Ground", "components": [{"type": "MeshRenderer", "mesh": "Plane", "size": [500, 0, 500]}]},
    {"name": "Crate", "position": [2, 0.5, 5], "components": [{"type": "MeshRenderer"}]},
    {"name": "Tree", "position": [-3, 1, 12], "components": [{"type": "MeshRenderer", "mesh": "Cylinder"}]},
    {"name": "Lamp", "position": [0, 3, 5], "components": [
      {"type": "MeshRenderer", "mesh": "Sphere", "material": "glow"}]},
    {"name": "Far", "position": [0, 0.5, 400], "components": [{"type": "MeshRenderer"}]}]})");
  ASSERT_EQ(engine().load_scene_now("Shade"), "");
  const DrawList list = draw();
  ASSERT_TRUE(list.shadows);
  EXPECT_EQ(list.shadow_caster_count(), 2u);
  EXPECT_EQ(list.shadow_casters[static_cast<int>(PrimitiveMesh::Box)].size(), 1u);
  EXPECT_EQ(list.shadow_casters[static_cast<int>(PrimitiveMesh::Cylinder)].size(), 1u);
  // The box reaches into the view ahead of the camera; a caster maps inside
  // the map's square.
  const Vec4 crate = list.shadow.view_projection * Vec4(2, 0.5f, 5, 1);
  EXPECT_LT(std::fabs(crate.x), 1);
  EXPECT_LT(std::fabs(crate.y), 1);
  EXPECT_LT(std::fabs(crate.z), 1);
}

TEST_F(DrawListTest, SeeThroughMeshesComeAfterFarthestFirstAndThrowNoShadow) {
  write_scene("Marks", R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 2, -10],
     "components": [{"type": "Camera"}]},
    {"name": "Sun", "rotation": [60, 30, 0], "components": [{"type": "DirectionalLight"}]},
    {"name": "Crate", "position": [0, 0.5, 5], "components": [{"type": "MeshRenderer"}]},
    {"name": "Near", "position": [0, 0.5, 2], "components": [
      {"type": "MeshRenderer", "mesh": "Cylinder", "color": [0, 0.6, 1, 0.4]}]},
    {"name": "Far", "position": [0, 0.5, 9], "components": [
      {"type": "MeshRenderer", "mesh": "Cylinder", "color": [1, 0, 0, 0.4]}]}]})");
  ASSERT_EQ(engine().load_scene_now("Marks"), "");
  const DrawList list = draw();
  const auto& clear = list.translucent_meshes[static_cast<int>(PrimitiveMesh::Cylinder)];
  ASSERT_EQ(clear.size(), 2u);
  EXPECT_TRUE(list.meshes[static_cast<int>(PrimitiveMesh::Cylinder)].empty());
  EXPECT_EQ(clear[0].color, Vec4(1, 0, 0, 0.4f)) << "farthest first";
  EXPECT_EQ(list.mesh_count(), 3u);
  EXPECT_EQ(list.shadow_caster_count(), 1u) << "only the crate";
}

// The box moves across the light only in whole texels, so that shadow
// edges stand still while the camera walks.
TEST(ShadowBoxTest, MovesInWholeTexels) {
  const Vec3 light = normalized(Vec3(0.3f, -1, 0.5f));
  const ShadowBox a = shadow_box(Vec3(0, 2, 0), Vec3(0, 0, 1), light, 40, 2048);
  for (float step : {0.003f, 0.01f, 0.37f, 5.0f}) {
    const ShadowBox b = shadow_box(Vec3(step, 2, step * 0.5f), Vec3(0, 0, 1), light, 40, 2048);
    // A fixed world point lands on the two maps a whole number of texels
    // apart.
    const Vec4 pa = a.view_projection * Vec4(10, 0, 10, 1);
    const Vec4 pb = b.view_projection * Vec4(10, 0, 10, 1);
    for (int axis = 0; axis < 2; ++axis) {
      const float texels = (pb[axis] - pa[axis]) * 0.5f * 2048;
      EXPECT_NEAR(texels, std::round(texels), 0.02f) << step;
    }
  }
}

TEST_F(DrawListTest, MovingBodiesAreDrawnBetweenTheirLastTwoSteps) {
  write_scene("Moving", R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -20]},
    {"name": "Smooth", "components": [
      {"type": "Rigidbody", "useGravity": false, "interpolate": true, "velocity": [10, 0, 0]},
      {"type": "MeshRenderer", "color": [1, 0, 0, 1]}]},
    {"name": "Plain", "position": [0, 5, 0], "components": [
      {"type": "Rigidbody", "useGravity": false, "velocity": [10, 0, 0]},
      {"type": "MeshRenderer"}]}]})");
  ASSERT_EQ(engine().load_scene_now("Moving"), "");
  engine().service<DrawnPoses>();
  frames(4, 0.02f);
  frames(1, 0.01f);  // half a step past the last one
  const GameObject& smooth = *engine().find("Smooth");
  const GameObject& plain = *engine().find("Plain");
  // Where each is drawn; the smooth one is red.
  auto drawn_x = [this](bool red) {
    const DrawList list = draw();
    EXPECT_EQ(list.meshes[0].size(), 2u);
    for (const MeshInstance& m : list.meshes[0])
      if ((m.color.y == 0) == red) return translation(m.model).x;
    return -1e9f;
  };
  // One step moves 0.2 m: drawn half a step behind the simulation.
  EXPECT_NEAR(drawn_x(true), smooth.transform().position().x - 0.1f, 1e-3f);
  EXPECT_NEAR(drawn_x(false), plain.transform().position().x, 1e-5f);

  // Put somewhere else by code: drawn where it is, not swept there.
  engine().find("Smooth")->transform().set_position(Vec3(-5, 0, 0));
  EXPECT_NEAR(drawn_x(true), -5, 1e-5f);
}

TEST_F(DrawListTest, ParticlesAreDrawnInTheirSystemsColour) {
  write_scene("Sparks", R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -20]},
    {"name": "Sparks", "components": [{"type": "ParticleSystem",
      "main": {"startColor": [1, 0.5, 0, 1], "startSize": 0.25}, "emission": {"rateOverTime": 100}}]}]})");
  ASSERT_EQ(engine().load_scene_now("Sparks"), "");
  frames(10);
  const DrawList list = draw();
  ASSERT_FALSE(list.particles.empty());
  EXPECT_EQ(list.particles[0].color, Vec4(1, 0.5f, 0, 1));
  EXPECT_FLOAT_EQ(list.particles[0].position_size.w, 0.25f);
}

// A burst a few metres from the eye is drawn no taller than a fifth of the
// view there, so it cannot cover the screen; the same burst further off keeps
// its size.
TEST_F(DrawListTest, ParticlesNearTheCameraAreBoundedToAShareOfTheView) {
  write_scene("Bursts", R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, 0]},
    {"name": "Near", "position": [0, 0, 2], "components": [{"type": "ParticleSystem",
      "main": {"startSize": 4, "startSpeed": 0, "startLifetime": 5},
      "emission": {"rateOverTime": 20}, "renderer": {"additive": true}}]},
    {"name": "Far", "position": [0, 0, 60], "components": [{"type": "ParticleSystem",
      "main": {"startSize": 4, "startSpeed": 0, "startLifetime": 5},
      "emission": {"rateOverTime": 20}}]}]})");
  ASSERT_EQ(engine().load_scene_now("Bursts"), "");
  frames(10);
  const DrawList list = draw();
  ASSERT_FALSE(list.additive_particles.empty());
  ASSERT_FALSE(list.particles.empty());
  const float view_at_2m = 2 * 2 * list.tan_half_fov.y;
  for (const ParticleInstance& p : list.additive_particles)
    EXPECT_NEAR(p.position_size.w, 0.2f * view_at_2m, 0.05f);
  for (const ParticleInstance& p : list.particles) EXPECT_FLOAT_EQ(p.position_size.w, 4);
}

// A glow adds its light and runs from its start colour and size to its end
// ones over each particle's life; it is drawn out along its motion.
TEST_F(DrawListTest, ParticlesFadeTheirColourAndSizeOverTheirLives) {
  write_scene("Fire", R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -20]},
    {"name": "Smoke", "components": [{"type": "ParticleSystem",
      "main": {"startColor": [0.3, 0.3, 0.3, 0.8], "startLifetime": 1}, "emission": {"rateOverTime": 50}}]},
    {"name": "Fire", "components": [{"type": "ParticleSystem",
      "main": {"startColor": [1, 0.8, 0.2, 1], "startSize": 2, "startLifetime": 1, "startSpeed": 4},
      "emission": {"rateOverTime": 50},
      "renderer": {"additive": true, "colorOverLifetime": true, "endColor": [0.6, 0.1, 0, 0],
                   "endSize": 0.5, "stretch": 0.1}}]}]})");
  ASSERT_EQ(engine().load_scene_now("Fire"), "");
  frames(30, 0.02f);
  const DrawList list = draw();
  const ParticleSystem& fire = *engine().find("Fire")->get_component<ParticleSystem>();
  ASSERT_EQ(list.additive_particles.size(), static_cast<std::size_t>(fire.particle_count()));
  EXPECT_EQ(list.particles.size(),
            static_cast<std::size_t>(
                engine().find("Smoke")->get_component<ParticleSystem>()->particle_count()));
  bool young = false, old = false;
  for (std::size_t i = 0; i < list.additive_particles.size(); ++i) {
    const Particle& p = fire.particles()[i];
    const float life = p.age / p.lifetime;
    const ParticleInstance& drawn = list.additive_particles[i];
    EXPECT_NEAR(drawn.color.x, 1 - 0.4f * life, 1e-4f);
    EXPECT_NEAR(drawn.color.w, 1 - life, 1e-4f);
    EXPECT_NEAR(drawn.position_size.w, 2 * (1 - 0.5f * life), 1e-4f);
    EXPECT_NEAR(glm::length(Vec3(drawn.stretch)), 0.4f, 1e-3f);
    young |= life < 0.2f;
    old |= life > 0.4f;
  }
  EXPECT_TRUE(young && old);
}

// The first colour of each widget quad (six vertices each).
std::vector<Vec4> quad_colours(const DrawList& list) {
  std::vector<Vec4> out;
  for (std::size_t i = 0; i < list.ui.size(); i += 6) out.push_back(list.ui[i].color);
  return out;
}

TEST_F(DrawListTest, WidgetsInDrawingOrderWithTheirLooksAndTheFadeOnTop) {
  engine().service<Screen>().set_size(1280, 720);
  write_scene("Menu", R"({"objects": [
    {"name": "Top", "components": [{"type": "Canvas", "sortingOrder": 5}, {"type": "RectTransform"}],
     "children": [{"name": "Locked", "components": [{"type": "RectTransform"},
       {"type": "Image", "color": [1, 0, 0, 1]}, {"type": "Button", "interactable": false}]}]},
    {"name": "Bottom", "components": [{"type": "Canvas"}, {"type": "RectTransform"}],
     "children": [{"name": "Back", "components": [{"type": "RectTransform"},
       {"type": "Image", "color": [0, 0, 1, 1]}],
       "children": [{"name": "Front", "components": [{"type": "RectTransform"},
         {"type": "Image", "color": [0, 1, 0, 1]}]}]}]}]})");
  ASSERT_EQ(engine().load_scene_now("Menu"), "");
  engine().service<FadeLayer>().fade_out(1);
  frames(26);  // half-way
  const std::vector<Vec4> colours = quad_colours(draw());
  ASSERT_EQ(colours.size(), 4u);
  EXPECT_EQ(colours[0], Vec4(0, 0, 1, 1));  // lower canvas, parent first
  EXPECT_EQ(colours[1], Vec4(0, 1, 0, 1));
  EXPECT_LT(colours[2].x, 0.9f) << "a button that cannot be used is dimmed";
  EXPECT_LT(colours[2].w, 1.0f);
  EXPECT_EQ(Vec3(colours[3]), Vec3(0));  // the fade, over everything
  EXPECT_NEAR(colours[3].w, 0.5f, 0.03f);
}

// The mission dialog types its text in letter by letter: each frame draws
// exactly the characters there are so far, Chinese included.
TEST_F(DrawListTest, TypedTextShowsEachCharacterAsItComes) {
  Font font;
  if (const std::string error = font.open(Font::find_default_font()); !error.empty())
    GTEST_SKIP() << error;
  engine().service<Screen>().set_size(1280, 720);
  write_scene("Dialog", R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"},
    {"type": "RectTransform"}], "children": [{"name": "MissionText", "components": [
      {"type": "RectTransform", "sizeDelta": [600, 200]}, {"type": "Text", "fontSize": 28}]}]}]})");
  ASSERT_EQ(engine().load_scene_now("Dialog"), "");
  Text& text = *engine().find_by_path("Canvas/MissionText")->get_component<Text>();
  const char* letters[] = {"任", "务", "：", "到", "达", "A"};
  DrawList list;
  for (std::size_t i = 0; i < std::size(letters); ++i) {
    text.append(letters[i]);
    build_draw_list(engine(), &font, list);
    EXPECT_EQ(list.ui.size(), (i + 1) * 6) << "after " << text.text;
  }
}

// An outlined text is drawn over a dark rim: the same glyphs eight times
// around it, a rim's width away, then the text in its own colour on top.
TEST_F(DrawListTest, OutlinedTextLiesOverADarkRim) {
  Font font;
  if (const std::string error = font.open(Font::find_default_font()); !error.empty())
    GTEST_SKIP() << error;
  engine().service<Screen>().set_size(2560, 1440);  // twice the reference: a 4 px rim
  write_scene("Hud", R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"},
    {"type": "RectTransform"}], "children": [{"name": "Cash", "components": [
      {"type": "RectTransform", "sizeDelta": [300, 60]},
      {"type": "Text", "text": "$50", "fontSize": 28, "outline": true, "color": [1, 1, 0, 1]}]}]}]})");
  ASSERT_EQ(engine().load_scene_now("Hud"), "");
  DrawList list;
  build_draw_list(engine(), &font, list);
  const std::size_t glyphs = 3, per_quad = 6;
  ASSERT_EQ(list.ui.size(), glyphs * per_quad * 9);
  const std::size_t text_start = glyphs * per_quad * 8;
  for (std::size_t i = 0; i < list.ui.size(); i += per_quad) {
    const Vec4 c = list.ui[i].color;
    if (i < text_start)
      EXPECT_LT(c.x + c.y + c.z, 0.3f) << "rim quad " << i / per_quad;
    else
      EXPECT_EQ(c, Vec4(1, 1, 0, 1));
  }
  // The first rim copy of the first glyph sits down and left of the glyph.
  const Vec2 rim = list.ui[0].position, glyph = list.ui[text_start].position;
  EXPECT_FLOAT_EQ(glyph.x - rim.x, 4);
  EXPECT_FLOAT_EQ(glyph.y - rim.y, 4);
}

// An arrow turned a quarter about the screen's normal is drawn turned about
// its pivot: a wide bar becomes a tall one in the same place.
TEST_F(DrawListTest, AWidgetTurnedAboutTheScreensNormalIsDrawnTurned) {
  engine().service<Screen>().set_size(1280, 720);
  write_scene("Hud", R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"},
    {"type": "RectTransform"}], "children": [{"name": "Arrow", "rotation": [0, 0, 90],
      "components": [{"type": "RectTransform", "sizeDelta": [100, 20]},
        {"type": "Image", "color": [1, 0, 0, 1]}]}]}]})");
  ASSERT_EQ(engine().load_scene_now("Hud"), "");
  const DrawList list = draw();
  ASSERT_EQ(list.ui.size(), 6u);
  Vec2 lo(1e9f), hi(-1e9f);
  for (const UiVertex& v : list.ui) lo = glm::min(lo, v.position), hi = glm::max(hi, v.position);
  EXPECT_NEAR(hi.x - lo.x, 20, 1e-3f);
  EXPECT_NEAR(hi.y - lo.y, 100, 1e-3f);
  EXPECT_NEAR((lo.x + hi.x) / 2, 640, 1e-3f);
  EXPECT_NEAR((lo.y + hi.y) / 2, 360, 1e-3f);
}

// Sprites from the atlas: a 9-slice one keeps its corners at 32 reference
// pixels (scaled with the canvas) however the widget stretches; a name the
// atlas lacks, or no atlas, draws the plain colour.
TEST_F(DrawListTest, SpritesComeFromTheAtlasWithTheirCornersKept) {
  engine().service<Screen>().set_size(2560, 1440);  // twice the reference size
  write_scene("Menu", R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"},
    {"type": "RectTransform"}], "children": [
      {"name": "Wide", "components": [{"type": "RectTransform", "sizeDelta": [400, 100]},
        {"type": "Image", "color": [1, 0.5, 0.5, 1], "sprite": "box_9"}]},
      {"name": "Icon", "components": [{"type": "RectTransform", "sizeDelta": [50, 50]},
        {"type": "Image", "sprite": "dot"}]},
      {"name": "Missing", "components": [{"type": "RectTransform"},
        {"type": "Image", "color": [0, 1, 0, 1], "sprite": "nowhere"}]}]}]})");
  ASSERT_EQ(engine().load_scene_now("Menu"), "");
  SpriteAtlas atlas;
  atlas.add("box_9", 96, 96, std::vector<std::uint8_t>(96 * 96 * 4, 255), 1);
  atlas.add("dot", 8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 255), 1);
  atlas.pack();
  const SpriteFrame* box = atlas.find("box_9");
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->sliced);
  EXPECT_FALSE(atlas.find("dot")->sliced);

  DrawList list;
  build_draw_list(engine(), nullptr, list, &atlas);
  // Nine quads of the stretched sprite, one of the icon, one plain.
  ASSERT_EQ(list.ui.size(), (9u + 1 + 1) * 6);
  const UiVertex& corner_low = list.ui[0];
  const UiVertex& corner_high = list.ui[2];
  EXPECT_EQ(corner_low.fill, static_cast<float>(UiFill::Sprite));
  EXPECT_EQ(corner_low.color, Vec4(1, 0.5f, 0.5f, 1)) << "tinted by the widget";
  EXPECT_NEAR(corner_high.position.x - corner_low.position.x, 64, 1e-3f) << "32 px at 2x";
  EXPECT_NEAR(corner_high.position.y - corner_low.position.y, 64, 1e-3f);
  // The corner covers a third of the sprite's 96 texels.
  EXPECT_NEAR((corner_high.uv.x - corner_low.uv.x) * static_cast<float>(atlas.width()), 32, 1e-3f);
  const UiVertex& middle = list.ui[4 * 6 + 2];
  EXPECT_NEAR(middle.position.x - list.ui[4 * 6].position.x, 800 - 128, 1e-3f) << "stretched";
  EXPECT_EQ(list.ui[9 * 6].fill, static_cast<float>(UiFill::Sprite));
  EXPECT_EQ(list.ui[10 * 6].fill, static_cast<float>(UiFill::Solid));
  EXPECT_EQ(list.ui[10 * 6].color, Vec4(0, 1, 0, 1));

  build_draw_list(engine(), nullptr, list, nullptr);
  ASSERT_EQ(list.ui.size(), 3u * 6);
  for (const UiVertex& v : list.ui) EXPECT_EQ(v.fill, static_cast<float>(UiFill::Solid));
}

}  // namespace
}  // namespace engine
