#pragma once
// What one frame draws, gathered from the scene after the frame has run
// (phase 8) and handed to the GL renderer. Building it reads the scene and
// never changes it; it needs no window, so tests check what would be drawn.
//
//  - meshes: one instance list per primitive shape (a world matrix with the
//    mesh's size folded in, a colour and a material), drawn as one
//    instanced call each; meshes wholly outside the view or beyond the fog
//    are left out, and the rest come nearest first;
//  - shadow casters: the same per shape, every mesh but planes within the
//    sun's shadow box (a box about the part of the world in front of the
//    camera), drawn into the shadow map first, one instanced call each;
//  - the sky: a gradient from the horizon (the fog's colour) to the zenith,
//    with the sun where the light comes from, behind everything;
//  - particles: camera-facing squares (drawn out along their motion when
//    asked), blended ones farthest first, then the additive ones: one
//    instanced call each;
//  - widgets: triangles in screen pixels, in drawing order (canvases by
//    sortingOrder, then scene order; children over their parents), images
//    from the sprite atlas (9-slice ones keeping their corners), texts
//    from the font atlas, and the fade layer over everything: one call.

#include <array>
#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/math/rotation.h"
#include "platform/render/mesh_renderer.h"

namespace engine {

class Engine;
class Font;
class SpriteAtlas;
class GameObject;

using Mat4 = glm::mat4;

struct MeshInstance {
  Mat4 model;
  Vec4 color;
  Material material = Material::None;
};

struct ParticleInstance {
  Vec4 position_size;  // world position, size in metres
  Vec4 color;
  Vec4 stretch;  // world vector the particle is drawn out along (its length added), or 0
};

// The sun's shadow: the square of the world it covers, `radius` metres each
// way from its centre, seen along the light, in `map_size` texels.
struct ShadowBox {
  Mat4 view_projection{1};  // world to the map's clip space
  Vec3 center{0};
  float radius = 40;
  int map_size = 1024;
};

// How a widget triangle is filled.
enum class UiFill : std::uint8_t {
  Solid = 0,   // the colour
  Text = 1,    // the colour, covered as the font atlas says
  Disc = 2,    // the colour inside the ellipse of its rectangle
  Sprite = 3,  // the sprite atlas's texels, tinted by the colour
};

struct UiVertex {
  Vec2 position;  // screen pixels, origin bottom-left
  Vec2 uv;        // font or sprite atlas texels over its size; -1..1 across a disc
  Vec4 color;
  float fill;  // a UiFill
};

struct DrawList {
  bool has_camera = false;
  Mat4 view{1};
  Mat4 projection{1};
  Vec3 camera_position{0};
  Vec3 camera_right{1, 0, 0};
  Vec3 camera_up{0, 1, 0};
  Vec3 camera_forward{0, 0, 1};
  Vec2 tan_half_fov{0.58f, 0.33f};  // horizontal, vertical
  Vec3 light_direction{0, -1, 0};   // the way light travels
  Vec3 light_color{1};
  Vec3 ambient_color{0.3f};  // from the sky, on faces turned up
  Vec3 ground_color{0.2f};   // from the ground, on faces turned down
  bool fog = false;
  float fog_start = 0, fog_end = 1;
  Vec3 sky_color{0.5f, 0.7f, 0.9f};  // at the horizon, and the fog's
  Vec3 zenith_color{0.25f, 0.45f, 0.8f};
  bool shadows = false;
  ShadowBox shadow;
  std::array<std::vector<MeshInstance>, kPrimitiveMeshCount> meshes;  // opaque, nearest first
  // Colours with alpha below 1: drawn over the opaque world, farthest first,
  // throwing no shadow.
  std::array<std::vector<MeshInstance>, kPrimitiveMeshCount> translucent_meshes;
  std::array<std::vector<MeshInstance>, kPrimitiveMeshCount> shadow_casters;
  std::vector<ParticleInstance> particles;           // blended, farthest first
  std::vector<ParticleInstance> additive_particles;  // light added
  std::vector<UiVertex> ui;
  int width = 1, height = 1;  // screen pixels

  void clear();
  std::size_t mesh_count() const;
  std::size_t shadow_caster_count() const;
};

// The shadow box for a camera: centred ahead of it on the ground plane
// through its feet, snapped to whole texels of the map so that shadows do
// not crawl as the camera moves.
ShadowBox shadow_box(const Vec3& camera_position, const Vec3& camera_forward,
                     const Vec3& light_direction, float radius = 40, int map_size = 1024);

// Fills `out` with what the scene shows now. `font` may be null (texts are
// then not drawn), and so may `sprites` (images then show their plain
// colour).
void build_draw_list(Engine& engine, Font* font, DrawList& out,
                     const SpriteAtlas* sprites = nullptr);

// The GL projection of a camera (view space looks down -z) and the view
// matrix of its object: the scene's +Z forward becomes the view's -z.
Mat4 camera_projection(float fov_degrees, float aspect, float near_plane, float far_plane);
Mat4 camera_view(const Vec3& position, const Quat& rotation);

}  // namespace engine
