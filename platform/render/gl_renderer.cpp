#include "platform/render/gl_renderer.h"

#include "platform/render/gl.h"

#include <array>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <vector>

#include "platform/core/log.h"
#include "platform/render/font.h"
#include "platform/render/primitive_geometry.h"

namespace engine {
namespace {

// Shader bodies, valid GLSL 3.30 core and GLSL ES 3.00 alike.
// Light and fog per vertex: the shapes are flat-faced or smooth and small
// enough, and the software renderer of machines without a GPU spends its
// time on fragments.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_model0;
layout(location = 3) in vec4 a_model1;
layout(location = 4) in vec4 a_model2;
layout(location = 5) in vec4 a_model3;
layout(location = 6) in vec3 a_normal0;
layout(location = 7) in vec3 a_normal1;
layout(location = 8) in vec3 a_normal2;
layout(location = 9) in vec4 a_color;
uniform mat4 u_view_projection;
uniform vec3 u_camera;
uniform vec3 u_light_direction;
uniform vec3 u_light_color;
uniform vec3 u_ambient;
uniform vec3 u_fog_color;
uniform vec3 u_fog;  // start, end, 1 with fog else 0
out vec3 v_color;
void main() {
  vec4 world = mat4(a_model0, a_model1, a_model2, a_model3) * vec4(a_position, 1.0);
  vec3 n = normalize(mat3(a_normal0, a_normal1, a_normal2) * a_normal);
  float diffuse = max(dot(n, -u_light_direction), 0.0);
  vec3 lit = a_color.rgb * (u_ambient + u_light_color * diffuse);
  float d = length(world.xyz - u_camera);
  float f = u_fog.z * clamp((d - u_fog.x) / (u_fog.y - u_fog.x), 0.0, 1.0);
  v_color = mix(lit, u_fog_color, f);
  gl_Position = u_view_projection * world;
}
)";

const char* kMeshFragment = R"(
precision mediump float;
in vec3 v_color;
out vec4 o_color;
void main() {
  o_color = vec4(v_color, 1.0);
}
)";

const char* kParticleVertex = R"(
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec4 a_position_size;
layout(location = 2) in vec4 a_color;
uniform mat4 u_view_projection;
uniform vec3 u_right;
uniform vec3 u_up;
out vec2 v_corner;
out vec4 v_color;
void main() {
  vec3 world = a_position_size.xyz + (u_right * a_corner.x + u_up * a_corner.y) * a_position_size.w;
  v_corner = a_corner * 2.0;
  v_color = a_color;
  gl_Position = u_view_projection * vec4(world, 1.0);
}
)";

const char* kParticleFragment = R"(
precision mediump float;
in vec2 v_corner;
in vec4 v_color;
out vec4 o_color;
void main() {
  float d = length(v_corner);
  float a = 1.0 - smoothstep(0.6, 1.0, d);
  if (a <= 0.0) discard;
  o_color = vec4(v_color.rgb, v_color.a * a);
}
)";

const char* kUiVertex = R"(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in float a_fill;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
out float v_fill;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  v_fill = a_fill;
  gl_Position = vec4(a_position / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kUiFragment = R"(
precision mediump float;
in vec2 v_uv;
in vec4 v_color;
in float v_fill;
uniform sampler2D u_atlas;
out vec4 o_color;
void main() {
  float a = 1.0;
  if (v_fill > 1.5) {
    float d = length(v_uv);
    float w = max(fwidth(d), 1e-4);
    a = 1.0 - smoothstep(1.0 - w, 1.0, d);
  } else if (v_fill > 0.5) {
    a = texture(u_atlas, v_uv).r;
  }
  o_color = vec4(v_color.rgb, v_color.a * a);
}
)";

unsigned compile(GLenum kind, const std::string& source, std::string& error) {
  const GLuint s = glCreateShader(kind);
  const char* src = source.c_str();
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string("shader does not compile: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

unsigned link(const char* header, const char* vertex, const char* fragment, std::string& error) {
  const unsigned vs = compile(GL_VERTEX_SHADER, std::string(header) + vertex, error);
  if (!vs) return 0;
  const unsigned fs = compile(GL_FRAGMENT_SHADER, std::string(header) + fragment, error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  const GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    error = std::string("shaders do not link: ") + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

void float_attribute(GLuint index, int count, int stride, std::size_t offset, bool instanced) {
  glEnableVertexAttribArray(index);
  glVertexAttribPointer(index, count, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offset));
  glVertexAttribDivisor(index, instanced ? 1 : 0);
}

// One mesh instance as the shader reads it.
struct PackedInstance {
  float model[16];
  float normal[9];
  float color[4];
};

GLint uniform(unsigned program, const char* name) {
  return glGetUniformLocation(program, name);
}

}  // namespace

GlRenderer::~GlRenderer() {
  if (!ready_) return;
  glDeleteProgram(mesh_program_);
  glDeleteProgram(particle_program_);
  glDeleteProgram(ui_program_);
  glDeleteVertexArrays(kPrimitiveMeshCount, mesh_vao_.data());
  glDeleteBuffers(kPrimitiveMeshCount, mesh_vbo_.data());
  glDeleteBuffers(kPrimitiveMeshCount, mesh_instances_.data());
  glDeleteBuffers(kPrimitiveMeshCount, mesh_indices_.data());
  glDeleteVertexArrays(1, &particle_vao_);
  glDeleteBuffers(1, &particle_quad_);
  glDeleteBuffers(1, &particle_instances_);
  glDeleteVertexArrays(1, &ui_vao_);
  glDeleteBuffers(1, &ui_vbo_);
  glDeleteTextures(1, &atlas_);
}

std::string GlRenderer::init(bool es) {
  const char* header = shader_header(es);
  std::string error;
  mesh_program_ = link(header, kMeshVertex, kMeshFragment, error);
  if (mesh_program_) particle_program_ = link(header, kParticleVertex, kParticleFragment, error);
  if (particle_program_) ui_program_ = link(header, kUiVertex, kUiFragment, error);
  if (!ui_program_) return error;

  glGenVertexArrays(kPrimitiveMeshCount, mesh_vao_.data());
  glGenBuffers(kPrimitiveMeshCount, mesh_vbo_.data());
  glGenBuffers(kPrimitiveMeshCount, mesh_instances_.data());
  glGenBuffers(kPrimitiveMeshCount, mesh_indices_.data());
  for (int k = 0; k < kPrimitiveMeshCount; ++k) {
    // Shared corners are shaded once: the triangle list becomes an indexed
    // one.
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices;
    std::map<std::array<float, 6>, std::uint16_t> seen;
    for (const MeshVertex& v : primitive_geometry(static_cast<PrimitiveMesh>(k))) {
      const std::array<float, 6> key{v.position.x, v.position.y, v.position.z,
                                     v.normal.x,   v.normal.y,   v.normal.z};
      auto [it, fresh] = seen.try_emplace(key, static_cast<std::uint16_t>(vertices.size()));
      if (fresh) vertices.push_back(v);
      indices.push_back(it->second);
    }
    mesh_vertices_[k] = static_cast<int>(indices.size());
    glBindVertexArray(mesh_vao_[k]);
    glBindBuffer(GL_ARRAY_BUFFER, mesh_vbo_[k]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)),
                 vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh_indices_[k]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint16_t)), indices.data(),
                 GL_STATIC_DRAW);
    float_attribute(0, 3, sizeof(MeshVertex), offsetof(MeshVertex, position), false);
    float_attribute(1, 3, sizeof(MeshVertex), offsetof(MeshVertex, normal), false);
    glBindBuffer(GL_ARRAY_BUFFER, mesh_instances_[k]);
    constexpr int stride = sizeof(PackedInstance);
    for (int col = 0; col < 4; ++col)
      float_attribute(2 + col, 4, stride, offsetof(PackedInstance, model) + col * 16, true);
    for (int col = 0; col < 3; ++col)
      float_attribute(6 + col, 3, stride, offsetof(PackedInstance, normal) + col * 12, true);
    float_attribute(9, 4, stride, offsetof(PackedInstance, color), true);
  }

  glGenVertexArrays(1, &particle_vao_);
  glGenBuffers(1, &particle_quad_);
  glGenBuffers(1, &particle_instances_);
  glBindVertexArray(particle_vao_);
  const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f,  0.5f,
                           -0.5f, -0.5f, 0.5f, 0.5f,  -0.5f, 0.5f};
  glBindBuffer(GL_ARRAY_BUFFER, particle_quad_);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  float_attribute(0, 2, 2 * sizeof(float), 0, false);
  glBindBuffer(GL_ARRAY_BUFFER, particle_instances_);
  float_attribute(1, 4, sizeof(ParticleInstance), offsetof(ParticleInstance, position_size), true);
  float_attribute(2, 4, sizeof(ParticleInstance), offsetof(ParticleInstance, color), true);

  glGenVertexArrays(1, &ui_vao_);
  glGenBuffers(1, &ui_vbo_);
  glBindVertexArray(ui_vao_);
  glBindBuffer(GL_ARRAY_BUFFER, ui_vbo_);
  float_attribute(0, 2, sizeof(UiVertex), offsetof(UiVertex, position), false);
  float_attribute(1, 2, sizeof(UiVertex), offsetof(UiVertex, uv), false);
  float_attribute(2, 4, sizeof(UiVertex), offsetof(UiVertex, color), false);
  float_attribute(3, 1, sizeof(UiVertex), offsetof(UiVertex, fill), false);
  glBindVertexArray(0);

  glGenTextures(1, &atlas_);
  glBindTexture(GL_TEXTURE_2D, atlas_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Font::kAtlasSize, Font::kAtlasSize, 0, GL_RED,
               GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  atlas_generation_ = 0;
  ready_ = true;
  return {};
}

void GlRenderer::upload_atlas(Font& font) {
  auto [first, last] = font.take_dirty_rows();
  if (first > last) return;
  last = std::min(last, Font::kAtlasSize - 1);
  glBindTexture(GL_TEXTURE_2D, atlas_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, Font::kAtlasSize, last - first + 1, GL_RED,
                  GL_UNSIGNED_BYTE,
                  font.atlas().data() + static_cast<std::size_t>(first) * Font::kAtlasSize);
}

void GlRenderer::draw(const DrawList& list, Font* font) {
  draw_calls_ = 0;
  if (!ready_) return;
  glViewport(0, 0, list.width, list.height);
  glClearColor(list.sky_color.x, list.sky_color.y, list.sky_color.z, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  if (list.has_camera) {
    const Mat4 vp = list.projection * list.view;
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // Shapes wind outwards in the scene's axes; the view's mirror of z makes
    // their front faces clockwise on the screen.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glUseProgram(mesh_program_);
    glUniformMatrix4fv(uniform(mesh_program_, "u_view_projection"), 1, GL_FALSE,
                       glm::value_ptr(vp));
    glUniform3fv(uniform(mesh_program_, "u_camera"), 1, glm::value_ptr(list.camera_position));
    glUniform3fv(uniform(mesh_program_, "u_light_direction"), 1,
                 glm::value_ptr(list.light_direction));
    glUniform3fv(uniform(mesh_program_, "u_light_color"), 1, glm::value_ptr(list.light_color));
    glUniform3fv(uniform(mesh_program_, "u_ambient"), 1, glm::value_ptr(list.ambient_color));
    glUniform3fv(uniform(mesh_program_, "u_fog_color"), 1, glm::value_ptr(list.sky_color));
    glUniform3f(uniform(mesh_program_, "u_fog"), list.fog_start, list.fog_end,
                list.fog ? 1.0f : 0.0f);
    std::vector<PackedInstance> packed;
    for (int k = 0; k < kPrimitiveMeshCount; ++k) {
      const auto& instances = list.meshes[static_cast<std::size_t>(k)];
      if (instances.empty()) continue;
      packed.resize(instances.size());
      for (std::size_t i = 0; i < instances.size(); ++i) {
        const Mat4& m = instances[i].model;
        glm::mat3 n(m);
        if (std::abs(glm::determinant(n)) > 1e-12f) n = glm::inverseTranspose(n);
        std::copy_n(glm::value_ptr(m), 16, packed[i].model);
        std::copy_n(glm::value_ptr(n), 9, packed[i].normal);
        std::copy_n(glm::value_ptr(instances[i].color), 4, packed[i].color);
      }
      glBindVertexArray(mesh_vao_[k]);
      glBindBuffer(GL_ARRAY_BUFFER, mesh_instances_[k]);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(packed.size() * sizeof(PackedInstance)),
                   packed.data(), GL_STREAM_DRAW);
      glDrawElementsInstanced(GL_TRIANGLES, mesh_vertices_[k], GL_UNSIGNED_SHORT, nullptr,
                              static_cast<GLsizei>(instances.size()));
      ++draw_calls_;
    }
    glDisable(GL_CULL_FACE);

    if (!list.particles.empty()) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      glUseProgram(particle_program_);
      glUniformMatrix4fv(uniform(particle_program_, "u_view_projection"), 1, GL_FALSE,
                         glm::value_ptr(vp));
      glUniform3fv(uniform(particle_program_, "u_right"), 1, glm::value_ptr(list.camera_right));
      glUniform3fv(uniform(particle_program_, "u_up"), 1, glm::value_ptr(list.camera_up));
      glBindVertexArray(particle_vao_);
      glBindBuffer(GL_ARRAY_BUFFER, particle_instances_);
      glBufferData(GL_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(list.particles.size() * sizeof(ParticleInstance)),
                   list.particles.data(), GL_STREAM_DRAW);
      glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(list.particles.size()));
      ++draw_calls_;
      glDepthMask(GL_TRUE);
    }
  }

  if (!list.ui.empty()) {
    if (font) upload_atlas(*font);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(ui_program_);
    glUniform2f(uniform(ui_program_, "u_screen"), static_cast<float>(list.width),
                static_cast<float>(list.height));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glUniform1i(uniform(ui_program_, "u_atlas"), 0);
    glBindVertexArray(ui_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, ui_vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.ui.size() * sizeof(UiVertex)),
                 list.ui.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(list.ui.size()));
    ++draw_calls_;
  }
  glBindVertexArray(0);
}

}  // namespace engine
