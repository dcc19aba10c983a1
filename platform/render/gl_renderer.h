#pragma once
// Draws a DrawList with OpenGL into the current context: a 3.3 core
// context on the desktop; the shaders keep to what OpenGL ES 3.0 accepts
// (only their first line differs: shader_version_header), so phones and
// browsers can share them. GL functions come through platform/render/gl.h.
//
// Per frame, in order:
//  1. the shadow map: the sun's depth of every shadow caster, one
//     instanced call per primitive shape in use (depth only);
//  2. the meshes, one instanced call per shape: materials sampled from one
//     texture array made at start-up, sunlight shadowed through the map
//     with filtered edges, light from sky and ground, fog;
//  3. the sky over what no mesh covers: one call;
//  4. the particles: blended, then additive, one call each;
//  5. all widgets and texts: one call.
// A level of a thousand objects costs well under twenty calls.

#include <array>
#include <cstdint>
#include <string>

#include "platform/render/draw_list.h"

namespace engine {

class Font;
class SpriteAtlas;

// The first line of every shader: the GLSL dialect of the context (desktop
// GL 3.3 core, or OpenGL ES 3.0 on phones and browsers).
const char* shader_version_header(bool es);

class GlRenderer {
 public:
  GlRenderer() = default;
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Makes shaders, buffers and the material textures in the current
  // context; `es` picks the OpenGL ES dialect of the shaders. Returns an
  // error message, or empty.
  std::string init(bool es);
  bool ready() const { return ready_; }

  // Draws the list over the whole viewport (width x height of the list).
  // `sprites` (may be null) is the atlas the list's sprite fills sample.
  void draw(const DrawList& list, Font* font, const SpriteAtlas* sprites = nullptr);
  // GL draw calls the last draw() made, and of them the shadow map's.
  int draw_calls() const { return draw_calls_; }
  int shadow_draw_calls() const { return shadow_draw_calls_; }
  // Turns the shadow pass off (sunlight then falls everywhere), to measure
  // what it costs.
  void set_shadows(bool on) { shadows_ = on; }

 private:
  void upload_atlas(Font& font);
  void upload_sprites(const SpriteAtlas& sprites);
  void upload_materials();
  void draw_shadow_map(const DrawList& list);
  // The opaque shapes, or the see-through ones over them.
  void draw_meshes(const DrawList& list, bool translucent);
  void draw_sky(const DrawList& list);
  void draw_particles(const DrawList& list);
  void upload_instances(int kind, const std::vector<MeshInstance>& instances, bool normals);

  bool ready_ = false;
  bool shadows_ = true;
  unsigned mesh_program_ = 0, shadow_program_ = 0, sky_program_ = 0, particle_program_ = 0,
           ui_program_ = 0;
  std::array<unsigned, kPrimitiveMeshCount> mesh_vao_{}, mesh_vbo_{}, mesh_instances_{},
      mesh_indices_{};
  std::array<int, kPrimitiveMeshCount> mesh_vertices_{};  // indices drawn per instance
  unsigned particle_vao_ = 0, particle_quad_ = 0, particle_instances_ = 0;
  unsigned ui_vao_ = 0, ui_vbo_ = 0;
  unsigned sky_vao_ = 0;
  unsigned atlas_ = 0;
  unsigned materials_ = 0;
  unsigned shadow_fbo_ = 0, shadow_map_ = 0;
  int shadow_size_ = 0;
  std::uint32_t atlas_generation_ = 0;
  unsigned sprite_atlas_ = 0;  // RGBA, on texture unit 3
  std::uint32_t sprite_generation_ = 0;
  int draw_calls_ = 0, shadow_draw_calls_ = 0;
};

}  // namespace engine
