/*
 * Draws a DrawList with OpenGL. init links the programs and creates the buffers, textures and
 * shadow map once; draw then runs the passes of each frame: shadow map, opaque meshes, sky,
 * translucent meshes, particles and finally the widgets. The passes share GL state and lean on
 * what the one before left set, such as the depth test, culling and the active texture unit, so
 * moving one means checking its neighbours. Instance data is packed and uploaded right before each
 * instanced call. All of it needs the GL context to be current on the calling thread.
 */
#include "platform/render/gl_renderer.h"

#include "platform/render/gl.h"

#include <algorithm>
#include <array>
#include <future>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <vector>

#include "platform/core/log.h"
#include "platform/render/font.h"
#include "platform/render/material_textures.h"
#include "platform/render/primitive_geometry.h"
#include "platform/render/sprite_atlas.h"

namespace engine {
namespace {

// Shader bodies, valid GLSL 3.30 core and GLSL ES 3.00 alike.
// Sunlight and the light from sky and ground are worked out per vertex (the
// shapes are flat-faced or smooth and small enough, and the software
// renderer of machines without a GPU spends its time on fragments); per
// fragment come only the material's texel, the shadow and the fog.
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
layout(location = 10) in vec4 a_material;  // first layer, metres per repeat u and v, kind
uniform mat4 u_view_projection;
uniform mat4 u_shadow_matrix;  // world to the shadow map's texture space
uniform vec3 u_light_direction;
uniform vec3 u_light_color;
uniform vec3 u_ambient_sky;
uniform vec3 u_ambient_ground;
uniform float u_roof_layer;
out vec3 v_color;
out float v_alpha;
out vec3 v_ambient;
out vec3 v_direct;
out vec3 v_world;
out highp vec3 v_shadow;
out vec3 v_uv;  // texture u, v, layer
flat out float v_door_bay;
void main() {
  mat4 model = mat4(a_model0, a_model1, a_model2, a_model3);
  vec4 world = model * vec4(a_position, 1.0);
  vec3 n = normalize(mat3(a_normal0, a_normal1, a_normal2) * a_normal);
  float kind = a_material.w;
  float glow = step(1.5, kind);
  float diffuse = max(dot(n, -u_light_direction), 0.0);
  v_direct = u_light_color * diffuse * (1.0 - glow);
  v_ambient = mix(mix(u_ambient_ground, u_ambient_sky, n.y * 0.5 + 0.5), vec3(1.0), glow);
  v_color = a_color.rgb;
  v_alpha = a_color.a;
  v_world = world.xyz;
  // A little off the surface towards the light's side, so that a face does
  // not shadow itself.
  v_shadow = (u_shadow_matrix * vec4(world.xyz + n * 0.04, 1.0)).xyz;

  // The material's pattern laid on the face in metres: the two axes across
  // the face the vertex's own normal points out of.
  vec3 scale = vec3(length(a_model0.xyz), length(a_model1.xyz), length(a_model2.xyz));
  vec3 p = a_position * scale;
  vec3 an = abs(a_normal);
  vec2 m = p.xz;
  vec2 extent = scale.xz;
  bool wall = false;
  if (an.x > an.y && an.x >= an.z) {
    m = p.zy; extent = scale.zy; wall = true;
  } else if (an.z > an.y) {
    m = p.xy; extent = scale.xy; wall = true;
  }
  vec2 tile = max(a_material.yz, vec2(0.01));
  v_uv = vec3(m / tile, a_material.x);
  v_door_bay = -1e6;  // no bay
  if (kind > 0.5 && kind < 1.5) {
    if (wall) {
      // Whole bays and storeys across the wall; the door in the middle bay.
      vec2 bays = max(vec2(1.0), floor(extent / tile + 0.5));
      v_uv.xy = (m / max(extent, vec2(0.01)) + 0.5) * bays;
      v_door_bay = floor(bays.x * 0.5);
    } else {
      v_uv.z = u_roof_layer;
    }
  }
  gl_Position = u_view_projection * world;
}
)";

// Full precision: texture coordinates run to hundreds along a road, and
// the map's depths need every bit.
const char* kMeshFragment = R"(
precision highp float;
precision mediump sampler2DArray;
precision highp sampler2DShadow;
in vec3 v_color;
in float v_alpha;
in vec3 v_ambient;
in vec3 v_direct;
in vec3 v_world;
in highp vec3 v_shadow;
in vec3 v_uv;
flat in float v_door_bay;
uniform sampler2DArray u_materials;
uniform sampler2DShadow u_shadow_map;
uniform float u_shadow_texel;  // one texel of the map, in texture space; 0 without shadows
uniform float u_door_layer;
uniform vec3 u_camera;
uniform vec3 u_fog_color;
uniform vec3 u_fog;  // start, end, 1 with fog else 0
out vec4 o_color;
void main() {
  float door = step(abs(floor(v_uv.x) - v_door_bay), 0.5) * step(v_uv.y, 1.0);
  vec4 t = texture(u_materials, vec3(v_uv.xy, mix(v_uv.z, u_door_layer, door)));
  // Texels hold 0.8 for the base colour, leaving room above it.
  vec3 albedo = t.rgb * 1.25 * mix(vec3(1.0), v_color, t.a);
  // One filtered compare: the four texels around the point, each compared
  // and blended, so the edge is soft over a texel.
  highp vec3 s = v_shadow;
  float lit = texture(u_shadow_map, s);
  // The shadows fade out towards the edge of the map's square.
  vec2 edge = abs(s.xy - 0.5) * 2.0;
  lit = mix(lit, 1.0, max(smoothstep(0.8, 1.0, max(edge.x, edge.y)), step(u_shadow_texel, 0.0)));
  vec3 c = albedo * (v_ambient + v_direct * lit);
  float d = length(v_world - u_camera);
  float f = u_fog.z * clamp((d - u_fog.x) / (u_fog.y - u_fog.x), 0.0, 1.0);
  o_color = vec4(mix(c, u_fog_color, f), v_alpha);
}
)";

// Uses the same attribute locations for position and model matrix as the mesh shader, so both
// passes draw from the same vertex arrays. The normal, colour and material attributes are not read
// here, which lets upload_instances leave them unfilled for shadow casters.
const char* kShadowVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec4 a_model0;
layout(location = 3) in vec4 a_model1;
layout(location = 4) in vec4 a_model2;
layout(location = 5) in vec4 a_model3;
uniform mat4 u_light_view_projection;
void main() {
  gl_Position = u_light_view_projection * (mat4(a_model0, a_model1, a_model2, a_model3) *
                                           vec4(a_position, 1.0));
}
)";

// Writes no colour: the framebuffer has only a depth attachment, and the depth is stored without
// help from the fragment shader.
const char* kShadowFragment = R"(
precision mediump float;
void main() {
}
)";

// The sky: one triangle over the whole screen at the far plane, drawn after
// the meshes so that only what they leave uncovered is shaded.
const char* kSkyVertex = R"(
uniform vec3 u_right;    // the camera's right, times the tangent of half the view's width
uniform vec3 u_up;       // its up, times the tangent of half the view's height
uniform vec3 u_forward;
out vec3 v_dir;
void main() {
  vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
  v_dir = u_forward + u_right * p.x + u_up * p.y;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Full precision: the sun's disc lies within a thousandth of its centre.
const char* kSkyFragment = R"(
precision highp float;
in vec3 v_dir;
uniform vec3 u_horizon;
uniform vec3 u_zenith;
uniform vec3 u_sun;  // towards the sun
uniform vec3 u_sun_color;
out vec4 o_color;
void main() {
  vec3 d = normalize(v_dir);
  vec3 c = mix(u_horizon, u_zenith, sqrt(clamp(d.y, 0.0, 1.0)));
  c = mix(c, u_horizon * 0.9, clamp(-d.y * 4.0, 0.0, 1.0));
  float s = max(dot(d, u_sun), 0.0);
  // Powers by squaring: the halo (s^12) and the glare about the disc (s^256).
  float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8;
  float s256 = s16 * s16;
  s256 *= s256;
  s256 *= s256;
  s256 *= s256;
  float glow = s8 * s4 * 0.2 + s256 * 0.5;
  float disc = smoothstep(0.9994, 0.9997, s);
  o_color = vec4(c + u_sun_color * (glow + disc * 1.5), 1.0);
}
)";

// Builds a square of side `size` about the particle, or a longer one along the part of the stretch
// that lies across the view. With size 0.2 and a trail of 1 m the length is 1.2 and the centre
// moves back by 0.5, so the shape reaches 0.1 ahead of the particle and 1.1 behind it. The alpha
// factor is 0 up to a depth of 0.6, one half at 1.3 and 1 from 2.0 on. The size cap leaves the
// trail's length alone.
const char* kParticleVertex = R"(
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec4 a_position_size;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_stretch;
uniform mat4 u_view_projection;
uniform vec3 u_camera;
uniform vec3 u_right;
uniform vec3 u_up;
uniform vec3 u_forward;
uniform float u_max_size;  // the largest size drawn, per metre of distance from the camera
out vec2 v_corner;
out vec4 v_color;
void main() {
  vec3 centre = a_position_size.xyz;
  float depth = dot(centre - u_camera, u_forward);
  // No particle covers the screen, however near the camera it flies, and
  // those within a metre or two fade away rather than burst over the view.
  float size = min(a_position_size.w, max(depth, 0.0) * u_max_size);
  vec3 across = u_right;
  vec3 along = u_up;
  float length_ = size;
  vec3 trail = a_stretch.xyz - u_forward * dot(a_stretch.xyz, u_forward);
  float t = length(trail);
  if (t > 1e-4) {
    along = trail / t;
    across = normalize(cross(along, u_forward));
    length_ = size + t;
    centre -= trail * 0.5;
  }
  vec3 world = centre + across * (a_corner.x * size) + along * (a_corner.y * length_);
  v_corner = a_corner * 2.0;
  v_color = vec4(a_color.rgb, a_color.a * clamp((depth - 0.6) / 1.4, 0.0, 1.0));
  gl_Position = u_view_projection * vec4(world, 1.0);
}
)";

// The corner runs from -1 to 1, so d is 1 on the circle that touches the square's sides, and the
// corners beyond it are discarded. With u_soft at 0.6, a fragment at d = 0.8 is halfway through
// the fade and keeps half its alpha. On a stretched particle the same sum gives an ellipse.
const char* kParticleFragment = R"(
precision mediump float;
in vec2 v_corner;
in vec4 v_color;
uniform float u_soft;  // where the round edge starts fading, 0..1 of the radius
out vec4 o_color;
void main() {
  float d = length(v_corner);
  float a = 1.0 - smoothstep(u_soft, 1.0, d);
  if (a <= 0.0) discard;
  o_color = vec4(v_color.rgb, v_color.a * a);
}
)";

// Maps pixels to clip space: on a screen 800 wide, x = 200 becomes 200 / 800 * 2 - 1 = -0.5. Both
// spaces have y upwards, so nothing is flipped.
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

// The fill arrives as an interpolated float, so it is compared at the halves between the UiFill
// values, and the three corners of a triangle must carry the same one. A disc fades over about one
// pixel at its rim, the width taken from how fast d changes on the screen. A new UiFill value
// needs its own branch here, since anything above 2.5 is drawn as a sprite.
const char* kUiFragment = R"(
precision mediump float;
in vec2 v_uv;
in vec4 v_color;
in float v_fill;
uniform sampler2D u_atlas;
uniform sampler2D u_sprites;
out vec4 o_color;
void main() {
  if (v_fill > 2.5) {
    o_color = texture(u_sprites, v_uv) * v_color;
    return;
  }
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

// Returns the shader's name, or 0 with the compiler's log in `error`; GL never gives 0 to a real
// shader, so callers can test the result directly. A log longer than the buffer is cut short.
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

// Returns a linked program, or 0 with `error` set and its shaders released. The header is put in
// front of both bodies because GLSL wants the #version line before everything else, which is also
// why the bodies must not carry one of their own.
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
  // Deleting an attached shader only marks it; GL frees it together with the program, so nothing
  // has to remember the two names.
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

// Records the attribute in the vertex array bound now, reading from the buffer bound to
// GL_ARRAY_BUFFER now, so callers bind both first. `offset` counts bytes from the start of that
// buffer and is passed as a pointer only because the GL call is declared that way.
void float_attribute(GLuint index, int count, int stride, std::size_t offset, bool instanced) {
  glEnableVertexAttribArray(index);
  glVertexAttribPointer(index, count, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offset));
  // A divisor of 1 moves to the next value once per instance; 0 moves once per vertex.
  glVertexAttribDivisor(index, instanced ? 1 : 0);
}

// One mesh instance as the shader reads it.
struct PackedInstance {
  // Column after column, as glm stores it. The attribute offsets in init follow this layout, 16
  // bytes per model column and 12 per normal column, so a change here has to be made there too.
  float model[16];
  float normal[9];
  float color[4];
  // The mesh shader sorts the kind by ranges: between 0.5 and 1.5 walls get whole bays and a door
  // while the other faces take the roof layer, and from 1.5 up the surface glows, ignoring sun and
  // ambient light. Lower values just repeat the pattern.
  float material[4];  // first layer, metres per repeat u and v, kind
};

// Gives -1 for a name the program does not use, and glUniform calls ignore -1 silently. A misspelt
// name therefore shows up only as a value that never arrives.
GLint uniform(unsigned program, const char* name) {
  return glGetUniformLocation(program, name);
}

}  // namespace

// The browser's page has no threads: its patterns are made one by one.
#if defined(__EMSCRIPTEN__)
constexpr std::launch kMaterialLaunch = std::launch::deferred;
#else
// Starts each pattern on a thread of its own at once; the deferred policy above runs it inside
// get() instead.
constexpr std::launch kMaterialLaunch = std::launch::async;
#endif

// The line break belongs to the result: the directive must end before the shader body that link
// appends.
const char* shader_version_header(bool es) {
  return es ? "#version 300 es\n" : "#version 330 core\n";
}

// Deletes GL objects, so the context they were made in must still be current. GL ignores the name
// 0, which covers a sprite atlas that was never uploaded.
GlRenderer::~GlRenderer() {
  if (!ready_) return;
  glDeleteProgram(mesh_program_);
  glDeleteProgram(shadow_program_);
  glDeleteProgram(sky_program_);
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
  glDeleteTextures(1, &sprite_atlas_);
  glDeleteVertexArrays(1, &sky_vao_);
  glDeleteTextures(1, &materials_);
  glDeleteTextures(1, &shadow_map_);
  glDeleteFramebuffers(1, &shadow_fbo_);
}

// Returns an empty string on success and a message otherwise. Each program is linked only if the
// one before it was, so the single test of ui_program_ covers all five, and `error` holds the
// first failure.
std::string GlRenderer::init(bool es) {
  const char* header = shader_version_header(es);
  std::string error;
  mesh_program_ = link(header, kMeshVertex, kMeshFragment, error);
  if (mesh_program_) shadow_program_ = link(header, kShadowVertex, kShadowFragment, error);
  if (shadow_program_) sky_program_ = link(header, kSkyVertex, kSkyFragment, error);
  if (sky_program_) particle_program_ = link(header, kParticleVertex, kParticleFragment, error);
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
    // Sixteen-bit indices can address 65536 distinct vertices per shape; a finer shape would need
    // a wider type here and in both glDrawElementsInstanced calls.
    std::vector<std::uint16_t> indices;
    // The normal is part of the key, so corners that share a place but not a normal stay apart and
    // flat faces keep their hard edges. A box given as 36 list vertices would come down to 24, not
    // 8.
    std::map<std::array<float, 6>, std::uint16_t> seen;
    for (const MeshVertex& v : primitive_geometry(static_cast<PrimitiveMesh>(k))) {
      const std::array<float, 6> key{v.position.x, v.position.y, v.position.z,
                                     v.normal.x,   v.normal.y,   v.normal.z};
      // The index stored for a new corner is the list's size before the corner is appended, which
      // is exactly the place it then takes. A repeated corner gets the index stored the first
      // time.
      auto [it, fresh] = seen.try_emplace(key, static_cast<std::uint16_t>(vertices.size()));
      if (fresh) vertices.push_back(v);
      indices.push_back(it->second);
    }
    // Despite the name this counts indices, which is what glDrawElementsInstanced asks for.
    mesh_vertices_[k] = static_cast<int>(indices.size());
    glBindVertexArray(mesh_vao_[k]);
    glBindBuffer(GL_ARRAY_BUFFER, mesh_vbo_[k]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)),
                 vertices.data(), GL_STATIC_DRAW);
    // The element buffer binding is stored in the vertex array, so it has to happen while
    // mesh_vao_[k] is bound; the draw calls later bind only the vertex array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh_indices_[k]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint16_t)), indices.data(),
                 GL_STATIC_DRAW);
    float_attribute(0, 3, sizeof(MeshVertex), offsetof(MeshVertex, position), false);
    float_attribute(1, 3, sizeof(MeshVertex), offsetof(MeshVertex, normal), false);
    // The attributes set so far keep reading from the vertex buffer, because each remembers the
    // buffer bound when it was set. Those below read from the instance buffer, which gets its
    // storage in upload_instances.
    glBindBuffer(GL_ARRAY_BUFFER, mesh_instances_[k]);
    constexpr int stride = sizeof(PackedInstance);
    // A matrix takes one attribute per column: column 2 of the model goes to location 4 and starts
    // 32 bytes into the instance.
    for (int col = 0; col < 4; ++col)
      float_attribute(2 + col, 4, stride, offsetof(PackedInstance, model) + col * 16, true);
    for (int col = 0; col < 3; ++col)
      float_attribute(6 + col, 3, stride, offsetof(PackedInstance, normal) + col * 12, true);
    float_attribute(9, 4, stride, offsetof(PackedInstance, color), true);
    float_attribute(10, 4, stride, offsetof(PackedInstance, material), true);
  }

  glGenVertexArrays(1, &particle_vao_);
  glGenBuffers(1, &particle_quad_);
  glGenBuffers(1, &particle_instances_);
  glBindVertexArray(particle_vao_);
  // Two triangles forming a square of side 1 about the origin, so that multiplying a corner by the
  // particle's size gives its offset in metres.
  const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f,  0.5f,
                           -0.5f, -0.5f, 0.5f, 0.5f,  -0.5f, 0.5f};
  glBindBuffer(GL_ARRAY_BUFFER, particle_quad_);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  float_attribute(0, 2, 2 * sizeof(float), 0, false);
  glBindBuffer(GL_ARRAY_BUFFER, particle_instances_);
  float_attribute(1, 4, sizeof(ParticleInstance), offsetof(ParticleInstance, position_size), true);
  float_attribute(2, 4, sizeof(ParticleInstance), offsetof(ParticleInstance, color), true);
  float_attribute(3, 4, sizeof(ParticleInstance), offsetof(ParticleInstance, stretch), true);
  // Has no attributes, as the sky's corners come from gl_VertexID, but a core profile refuses to
  // draw without a vertex array bound.
  glGenVertexArrays(1, &sky_vao_);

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
  // Reserves storage only. A newly made Font counts all its rows as dirty, so its first
  // upload_atlas fills the whole texture.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Font::kAtlasSize, Font::kAtlasSize, 0, GL_RED,
               GL_UNSIGNED_BYTE, nullptr);
  // Nearest lookup takes each coverage texel unblended, and without mipmaps the minifying filter
  // must be one that needs none, or the texture would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  atlas_generation_ = 0;

  upload_materials();

  // The sun's depth map, compared in the lookup with filtering (four
  // compares blended per tap).
  shadow_size_ = ShadowBox().map_size;
  glGenTextures(1, &shadow_map_);
  glBindTexture(GL_TEXTURE_2D, shadow_map_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, shadow_size_, shadow_size_, 0,
               GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // A sampler2DShadow lookup needs this mode; without it the result is undefined. With GL_LEQUAL a
  // point passes as lit when its depth is no greater than the stored one.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadow_fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_map_, 0);
  // With no colour attachment, drawing and reading colour are switched off, since desktop GL may
  // otherwise call the framebuffer incomplete. Both settings belong to the framebuffer bound here
  // and leave the window's own untouched.
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) return "the shadow map cannot be drawn into";

  glUseProgram(mesh_program_);
  // Sampler units are kept in the program, so they are set once and draw_meshes only has to bind
  // its textures to units 1 and 2. The two must differ: GL rejects a draw in which samplers of
  // different types share a unit.
  glUniform1i(uniform(mesh_program_, "u_materials"), 1);
  glUniform1i(uniform(mesh_program_, "u_shadow_map"), 2);
  // The door and roof patterns sit right after the materials' own layers, so the texture array
  // must hold at least kMaterialCount + 2 layers.
  glUniform1f(uniform(mesh_program_, "u_door_layer"), static_cast<float>(kMaterialCount));
  glUniform1f(uniform(mesh_program_, "u_roof_layer"), static_cast<float>(kMaterialCount + 1));
  glUseProgram(0);
  // Set last, since draw does nothing until everything it uses exists.
  ready_ = true;
  return {};
}

// Reserves the whole array, then fills it layer by layer. Only the making of texels is handed to
// other threads; the GL calls stay on this one, where the context is current.
void GlRenderer::upload_materials() {
  glGenTextures(1, &materials_);
  glBindTexture(GL_TEXTURE_2D_ARRAY, materials_);
  constexpr int size = kMaterialTextureSize;
  glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, size, size, kMaterialLayerCount, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, nullptr);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // The patterns are made side by side (they share nothing), so the start
  // waits for the slowest, not for all of them in turn.
  std::vector<std::future<std::vector<std::uint8_t>>> layers;
  for (int layer = 0; layer < kMaterialLayerCount; ++layer)
    layers.push_back(std::async(kMaterialLaunch, material_texels, layer, size));
  for (int layer = 0; layer < kMaterialLayerCount; ++layer) {
    // Waits for this layer if it is still being made, so uploads go in layer order whichever
    // pattern is finished first.
    const std::vector<std::uint8_t> texels = layers[static_cast<std::size_t>(layer)].get();
    glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, layer, size, size, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                    texels.data());
  }
  // The smaller levels are computed from level 0, so this must follow the last layer's upload.
  glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
  // One mip level per lookup: the software renderer pays for each level it
  // blends.
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Pattern coordinates run far past 1 on large faces, and repeating is what tiles them.
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

// Sends the whole image again when the atlas's generation has changed and returns at once
// otherwise, so it is cheap to call on every frame. An empty atlas is skipped without noting its
// generation, so it is looked at again next time.
void GlRenderer::upload_sprites(const SpriteAtlas& sprites) {
  if (sprites.empty() || sprites.generation() == sprite_generation_) return;
  sprite_generation_ = sprites.generation();
  if (!sprite_atlas_) glGenTextures(1, &sprite_atlas_);
  glActiveTexture(GL_TEXTURE3);
  glBindTexture(GL_TEXTURE_2D, sprite_atlas_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Allocates anew instead of updating in place, because the atlas may have changed its size along
  // with its contents.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sprites.width(), sprites.height(), 0, GL_RGBA,
               GL_UNSIGNED_BYTE, sprites.pixels().data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Unit 0 is the resting state between steps: upload_atlas binds to whichever unit is active, and
  // would put the font atlas over the sprites on unit 3.
  glActiveTexture(GL_TEXTURE0);
}

// Sends just the rows changed since the last call. Taking the range also resets it in the font, so
// one Font can feed only one renderer; a second would miss the rows the first had taken.
void GlRenderer::upload_atlas(Font& font) {
  auto [first, last] = font.take_dirty_rows();
  if (first > last) return;
  last = std::min(last, Font::kAtlasSize - 1);
  glBindTexture(GL_TEXTURE_2D, atlas_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Whole rows are sent: for rows 10 to 20 that is 11 rows, read from byte 10 * 1024 = 10240 of
  // the atlas.
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, Font::kAtlasSize, last - first + 1, GL_RED,
                  GL_UNSIGNED_BYTE,
                  font.atlas().data() + static_cast<std::size_t>(first) * Font::kAtlasSize);
}

// Packs the instances of shape k into its instance buffer and leaves its vertex array bound, so
// the caller can draw straight away. With `normals` false just the matrices are filled and the
// other fields keep whatever an earlier batch left there, which suits only a shader that does not
// read them.
void GlRenderer::upload_instances(int k, const std::vector<MeshInstance>& instances, bool normals) {
  // Kept between frames: a steady frame packs into the same storage.
  static thread_local std::vector<PackedInstance> packed;
  packed.resize(instances.size());
  for (std::size_t i = 0; i < instances.size(); ++i) {
    const Mat4& m = instances[i].model;
    PackedInstance& p = packed[i];
    std::copy_n(glm::value_ptr(m), 16, p.model);
    if (normals) {
      glm::mat3 n(m);
      // The inverse transpose keeps normals square to their faces under uneven scaling: a scale of
      // (2, 1, 1) becomes (0.5, 1, 1), and the shader normalises the result. A shape squashed flat
      // has no inverse, so the plain matrix stands in for it.
      if (std::abs(glm::determinant(n)) > 1e-12f) n = glm::inverseTranspose(n);
      std::copy_n(glm::value_ptr(n), 9, p.normal);
      std::copy_n(glm::value_ptr(instances[i].color), 4, p.color);
      const MaterialLayout& look = material_layout(instances[i].material);
      p.material[0] = static_cast<float>(look.layer);
      p.material[1] = look.tile_u;
      p.material[2] = look.tile_v;
      p.material[3] = static_cast<float>(look.kind);
    }
  }
  glBindVertexArray(mesh_vao_[k]);
  glBindBuffer(GL_ARRAY_BUFFER, mesh_instances_[k]);
  // Gives the buffer new storage each time. A shape may be uploaded for the shadow, opaque and
  // translucent passes of one frame, and the earlier draws still read the data they were issued
  // with.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(packed.size() * sizeof(PackedInstance)),
               packed.data(), GL_STREAM_DRAW);
}

// Fills the depth map that draw_meshes reads, so it has to run before it within the frame.
// Afterwards the window's framebuffer, its viewport and back-face culling are in place again.
void GlRenderer::draw_shadow_map(const DrawList& list) {
  glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
  glViewport(0, 0, shadow_size_, shadow_size_);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  // The far side of each shape: lit faces then never shadow themselves.
  // The light's view is not mirrored, so outward faces wind anticlockwise.
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glCullFace(GL_FRONT);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depths a little away from the light, more so on faces steep to it, so that
  // rounding in the 16-bit map does not speckle surfaces with shadow.
  glPolygonOffset(1.5f, 2.0f);
  glUseProgram(shadow_program_);
  glUniformMatrix4fv(uniform(shadow_program_, "u_light_view_projection"), 1, GL_FALSE,
                     glm::value_ptr(list.shadow.view_projection));
  for (int k = 0; k < kPrimitiveMeshCount; ++k) {
    const auto& casters = list.shadow_casters[static_cast<std::size_t>(k)];
    if (casters.empty()) continue;
    upload_instances(k, casters, false);
    glDrawElementsInstanced(GL_TRIANGLES, mesh_vertices_[k], GL_UNSIGNED_SHORT, nullptr,
                            static_cast<GLsizei>(casters.size()));
    ++draw_calls_;
    ++shadow_draw_calls_;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  // Must be put back: draw_meshes turns culling on but does not choose the side, and would
  // otherwise show the insides of the shapes.
  glCullFace(GL_BACK);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, list.width, list.height);
}

// Runs twice a frame, for the opaque and for the translucent lists. The opaque run always goes
// through, even without meshes, and so sets the depth test, culling and blending that the sky
// relies on; the translucent one returns before touching any state when it has nothing to draw.
void GlRenderer::draw_meshes(const DrawList& list, bool translucent) {
  const auto& batches = translucent ? list.translucent_meshes : list.meshes;
  if (translucent &&
      std::all_of(batches.begin(), batches.end(), [](const auto& b) { return b.empty(); }))
    return;
  const Mat4 vp = list.projection * list.view;
  const bool shadowed = shadows_ && list.shadows;
  glEnable(GL_DEPTH_TEST);
  // See-through shapes blend over the world drawn before them and leave the
  // depth as it was, so that one behind another still shows through it.
  glDepthMask(translucent ? GL_FALSE : GL_TRUE);
  if (translucent) {
    glEnable(GL_BLEND);
    // The frame's own alpha stays whole: a browser would show the page
    // through it.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  } else {
    glDisable(GL_BLEND);
  }
  // Shapes wind outwards in the scene's axes; the view's mirror of z makes
  // their front faces clockwise on the screen.
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  glUseProgram(mesh_program_);
  glUniformMatrix4fv(uniform(mesh_program_, "u_view_projection"), 1, GL_FALSE, glm::value_ptr(vp));
  // Clip space of the map to its texture space: x, y and depth from -1..1
  // to 0..1.
  const Mat4 to_texture = glm::translate(Mat4(1), Vec3(0.5f)) * glm::scale(Mat4(1), Vec3(0.5f));
  // The rightmost matrix acts first: a clip x of -0.2 becomes -0.2 * 0.5 + 0.5 = 0.4. The shader
  // uses x, y and z without dividing by w, so the light's projection has to be an orthographic
  // one.
  const Mat4 shadow_matrix = to_texture * list.shadow.view_projection;
  glUniformMatrix4fv(uniform(mesh_program_, "u_shadow_matrix"), 1, GL_FALSE,
                     glm::value_ptr(shadow_matrix));
  // Doubles as the switch for shadows: at 0 the shader treats every point as lit, whatever the map
  // still holds from an earlier frame.
  glUniform1f(uniform(mesh_program_, "u_shadow_texel"),
              shadowed ? 1.0f / static_cast<float>(shadow_size_) : 0.0f);
  glUniform3fv(uniform(mesh_program_, "u_camera"), 1, glm::value_ptr(list.camera_position));
  glUniform3fv(uniform(mesh_program_, "u_light_direction"), 1,
               glm::value_ptr(list.light_direction));
  glUniform3fv(uniform(mesh_program_, "u_light_color"), 1, glm::value_ptr(list.light_color));
  glUniform3fv(uniform(mesh_program_, "u_ambient_sky"), 1, glm::value_ptr(list.ambient_color));
  glUniform3fv(uniform(mesh_program_, "u_ambient_ground"), 1, glm::value_ptr(list.ground_color));
  glUniform3fv(uniform(mesh_program_, "u_fog_color"), 1, glm::value_ptr(list.sky_color));
  // The shader divides by end minus start even when the fog is off, so the two must never be
  // equal.
  glUniform3f(uniform(mesh_program_, "u_fog"), list.fog_start, list.fog_end,
              list.fog ? 1.0f : 0.0f);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D_ARRAY, materials_);
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, shadow_map_);
  glActiveTexture(GL_TEXTURE0);
  for (int k = 0; k < kPrimitiveMeshCount; ++k) {
    const auto& instances = batches[static_cast<std::size_t>(k)];
    if (instances.empty()) continue;
    upload_instances(k, instances, true);
    glDrawElementsInstanced(GL_TRIANGLES, mesh_vertices_[k], GL_UNSIGNED_SHORT, nullptr,
                            static_cast<GLsizei>(instances.size()));
    ++draw_calls_;
  }
  // The sky's triangle and the particles' squares wind anticlockwise on the screen, which counts
  // as the back under GL_CW; with culling left on they would vanish.
  glDisable(GL_CULL_FACE);
  // Clearing the depth buffer obeys this mask, so leaving it off would carry old depths into the
  // next frame.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// Counts on the opaque pass having left the depth test on, with blending and culling off, since it
// sets none of them itself.
void GlRenderer::draw_sky(const DrawList& list) {
  // Only where the depth buffer still holds the far plane.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glUseProgram(sky_program_);
  glUniform3fv(uniform(sky_program_, "u_right"), 1,
               glm::value_ptr(list.camera_right * list.tan_half_fov.x));
  glUniform3fv(uniform(sky_program_, "u_up"), 1,
               glm::value_ptr(list.camera_up * list.tan_half_fov.y));
  glUniform3fv(uniform(sky_program_, "u_forward"), 1, glm::value_ptr(list.camera_forward));
  glUniform3fv(uniform(sky_program_, "u_horizon"), 1, glm::value_ptr(list.sky_color));
  glUniform3fv(uniform(sky_program_, "u_zenith"), 1, glm::value_ptr(list.zenith_color));
  // Points towards the sun, against the light's travel. A direction of almost no length cannot be
  // normalised, so the sun then stands straight overhead.
  const Vec3 sun = glm::length(list.light_direction) > 1e-6f ? -glm::normalize(list.light_direction)
                                                             : Vec3(0, 1, 0);
  glUniform3fv(uniform(sky_program_, "u_sun"), 1, glm::value_ptr(sun));
  glUniform3fv(uniform(sky_program_, "u_sun_color"), 1, glm::value_ptr(list.light_color));
  glBindVertexArray(sky_vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++draw_calls_;
  // Back to the function the mesh and shadow passes expect; neither of them sets it.
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
}

// Draws the blended particles, then the additive ones, through one shared buffer. The depth test
// is still on from the meshes, so walls hide particles, but no depth is written, so particles
// never cut holes in each other.
void GlRenderer::draw_particles(const DrawList& list) {
  if (list.particles.empty() && list.additive_particles.empty()) return;
  const Mat4 vp = list.projection * list.view;
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  glUseProgram(particle_program_);
  glUniformMatrix4fv(uniform(particle_program_, "u_view_projection"), 1, GL_FALSE,
                     glm::value_ptr(vp));
  glUniform3fv(uniform(particle_program_, "u_camera"), 1, glm::value_ptr(list.camera_position));
  glUniform3fv(uniform(particle_program_, "u_right"), 1, glm::value_ptr(list.camera_right));
  glUniform3fv(uniform(particle_program_, "u_up"), 1, glm::value_ptr(list.camera_up));
  glUniform3fv(uniform(particle_program_, "u_forward"), 1, glm::value_ptr(list.camera_forward));
  // At most a third of the screen's height.
  glUniform1f(uniform(particle_program_, "u_max_size"), 2 * list.tan_half_fov.y / 3);
  glBindVertexArray(particle_vao_);
  glBindBuffer(GL_ARRAY_BUFFER, particle_instances_);
  const std::vector<ParticleInstance>* passes[2] = {&list.particles, &list.additive_particles};
  for (int pass = 0; pass < 2; ++pass) {
    const std::vector<ParticleInstance>& ps = *passes[pass];
    if (ps.empty()) continue;
    if (pass == 0)
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    else
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    // Blended particles are solid out to 0.6 of their radius and then fade; additive ones fade
    // almost from the centre, which makes them look like points of light.
    glUniform1f(uniform(particle_program_, "u_soft"), pass == 0 ? 0.6f : 0.1f);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ps.size() * sizeof(ParticleInstance)),
                 ps.data(), GL_STREAM_DRAW);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(ps.size()));
    ++draw_calls_;
  }
  glDepthMask(GL_TRUE);
}

// Draws one frame and counts its calls. Before a successful init it only resets the count. Without
// a camera the scene passes are skipped, but the screen is still cleared and the widgets are still
// drawn.
void GlRenderer::draw(const DrawList& list, Font* font, const SpriteAtlas* sprites) {
  draw_calls_ = 0;
  if (!ready_) return;
  glViewport(0, 0, list.width, list.height);
  glClearColor(list.sky_color.x, list.sky_color.y, list.sky_color.z, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  if (list.has_camera) {
    shadow_draw_calls_ = 0;
    if (shadows_ && list.shadows) draw_shadow_map(list);
    draw_meshes(list, false);
    // The sky goes between the two mesh passes: after the opaque one, so that covered pixels are
    // not shaded, and before the translucent one, which leaves no depth and would be painted over
    // by a later sky.
    draw_sky(list);
    draw_meshes(list, true);
    draw_particles(list);
  }

  if (!list.ui.empty()) {
    // Glyphs rasterised while the list was built are so far only in the font's memory, so they
    // must reach the texture before the triangles that show them are drawn.
    if (font) upload_atlas(*font);
    if (sprites) upload_sprites(*sprites);
    // Widgets lie over the scene whatever its depths, and among themselves the order of the list
    // alone decides what covers what.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(ui_program_);
    glUniform2f(uniform(ui_program_, "u_screen"), static_cast<float>(list.width),
                static_cast<float>(list.height));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glUniform1i(uniform(ui_program_, "u_atlas"), 0);
    // The sprites sit on their own unit, clear of the scene's textures.
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, sprite_atlas_);
    glUniform1i(uniform(ui_program_, "u_sprites"), 3);
    glActiveTexture(GL_TEXTURE0);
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
