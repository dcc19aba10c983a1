#pragma once
// Draws a DrawList with OpenGL into the current context: a 3.3 core
// context on the desktop; the shaders keep to what OpenGL ES 3.0 accepts
// (only their first line differs), so phones and browsers can share them.
// GL functions come through platform/render/gl.h.
//
// Per frame: one instanced call per primitive shape in use, one for the
// particles and one for all widgets and texts: a level of a thousand
// objects costs a handful of calls.

#include <array>
#include <cstdint>
#include <string>

#include "platform/render/draw_list.h"

namespace engine {

class Font;

class GlRenderer {
 public:
  GlRenderer() = default;
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Makes shaders and buffers in the current context; `es` picks the OpenGL
  // ES dialect of the shaders. Returns an error message, or empty.
  std::string init(bool es);
  bool ready() const { return ready_; }

  // Draws the list over the whole viewport (width x height of the list).
  void draw(const DrawList& list, Font* font);
  // GL draw calls the last draw() made.
  int draw_calls() const { return draw_calls_; }

 private:
  void upload_atlas(Font& font);

  bool ready_ = false;
  unsigned mesh_program_ = 0, particle_program_ = 0, ui_program_ = 0;
  std::array<unsigned, kPrimitiveMeshCount> mesh_vao_{}, mesh_vbo_{}, mesh_instances_{},
      mesh_indices_{};
  std::array<int, kPrimitiveMeshCount> mesh_vertices_{};  // indices drawn per instance
  unsigned particle_vao_ = 0, particle_quad_ = 0, particle_instances_ = 0;
  unsigned ui_vao_ = 0, ui_vbo_ = 0;
  unsigned atlas_ = 0;
  std::uint32_t atlas_generation_ = 0;
  int draw_calls_ = 0;
};

}  // namespace engine
