#pragma once
// What one frame draws, gathered from the scene after the frame has run
// (phase 8) and handed to the GL renderer. Building it reads the scene and
// never changes it; it needs no window, so tests check what would be drawn.
//
//  - meshes: one instance list per primitive shape (a world matrix with the
//    mesh's size folded in, and a colour), drawn as one instanced call each;
//    meshes wholly outside the view or beyond the fog are left out, and the
//    rest come nearest first;
//  - particles: camera-facing squares, one instanced call;
//  - widgets: triangles in screen pixels, in drawing order (canvases by
//    sortingOrder, then scene order; children over their parents), texts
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
class GameObject;

using Mat4 = glm::mat4;

struct MeshInstance {
  Mat4 model;
  Vec4 color;
};

struct ParticleInstance {
  Vec4 position_size;  // world position, size in metres
  Vec4 color;
};

// How a widget triangle is filled.
enum class UiFill : std::uint8_t {
  Solid = 0,  // the colour
  Text = 1,   // the colour, covered as the font atlas says
  Disc = 2,   // the colour inside the ellipse of its rectangle
};

struct UiVertex {
  Vec2 position;  // screen pixels, origin bottom-left
  Vec2 uv;        // font atlas texels over its size; -1..1 across a disc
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
  Vec3 light_direction{0, -1, 0};  // the way light travels
  Vec3 light_color{1};
  Vec3 ambient_color{0.3f};
  bool fog = false;
  float fog_start = 0, fog_end = 1;
  Vec3 sky_color{0.5f, 0.7f, 0.9f};
  std::array<std::vector<MeshInstance>, kPrimitiveMeshCount> meshes;
  std::vector<ParticleInstance> particles;
  std::vector<UiVertex> ui;
  int width = 1, height = 1;  // screen pixels

  void clear();
  std::size_t mesh_count() const;
};

// Fills `out` with what the scene shows now. `font` may be null (texts are
// then not drawn).
void build_draw_list(Engine& engine, Font* font, DrawList& out);

// The GL projection of a camera (view space looks down -z) and the view
// matrix of its object: the scene's +Z forward becomes the view's -z.
Mat4 camera_projection(float fov_degrees, float aspect, float near_plane, float far_plane);
Mat4 camera_view(const Vec3& position, const Quat& rotation);

}  // namespace engine
