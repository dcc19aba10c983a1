#include "platform/render/draw_list.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/engine.h"
#include "platform/particles/particle_system.h"
#include "platform/render/camera.h"
#include "platform/render/drawn_poses.h"
#include "platform/render/fade_layer.h"
#include "platform/render/font.h"
#include "platform/render/sprite_atlas.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/on_screen_controls.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"
#include "platform/ui/slider.h"

namespace engine {

void DrawList::clear() {
  has_camera = false;
  fog = false;
  shadows = false;
  for (auto& m : meshes) m.clear();
  for (auto& m : translucent_meshes) m.clear();
  for (auto& m : shadow_casters) m.clear();
  particles.clear();
  additive_particles.clear();
  ui.clear();
}

std::size_t DrawList::mesh_count() const {
  std::size_t n = 0;
  for (const auto& m : meshes) n += m.size();
  for (const auto& m : translucent_meshes) n += m.size();
  return n;
}

std::size_t DrawList::shadow_caster_count() const {
  std::size_t n = 0;
  for (const auto& m : shadow_casters) n += m.size();
  return n;
}

ShadowBox shadow_box(const Vec3& camera_position, const Vec3& camera_forward,
                     const Vec3& light_direction, float radius, int map_size) {
  ShadowBox box;
  box.radius = radius;
  box.map_size = map_size;
  // Most of the box lies ahead of the camera, where the view is; a little
  // stays behind it for the soldier the camera follows.
  Vec3 ahead(camera_forward.x, 0, camera_forward.z);
  const float flat = glm::length(ahead);
  ahead = flat > 1e-4f ? ahead / flat : Vec3(0, 0, 1);
  const Vec3 centre = Vec3(camera_position.x, 0, camera_position.z) + ahead * (radius * 0.6f);
  Vec3 dir = light_direction;
  if (glm::length(dir) < 1e-6f) dir = Vec3(0, -1, 0);
  dir = glm::normalize(dir);
  const Vec3 up = std::fabs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  // Whole texels: the centre moves in steps of one texel across the light
  // (snapped in the light's own axes, which do not move with the camera).
  const Mat4 axes = glm::lookAt(Vec3(0), dir, up);
  const float texel = 2 * radius / static_cast<float>(map_size);
  Vec3 across(axes * Vec4(centre, 1));
  across.x = std::floor(across.x / texel) * texel;
  across.y = std::floor(across.y / texel) * texel;
  const Vec3 snapped(glm::inverse(axes) * Vec4(across, 1));
  // Far enough back along the light for a tall building beside the box to
  // cast into it.
  constexpr float kDepth = 400;
  const Mat4 view = glm::lookAt(snapped - dir * (kDepth * 0.5f), snapped, up);
  box.center = snapped;
  box.view_projection = glm::ortho(-radius, radius, -radius, radius, 0.0f, kDepth) * view;
  return box;
}

Mat4 camera_projection(float fov, float aspect, float near_plane, float far_plane) {
  fov = std::clamp(fov, 0.01f, 179.0f);
  near_plane = std::max(near_plane, 1e-4f);
  far_plane = std::max(far_plane, near_plane * 1.001f);
  return glm::perspective(glm::radians(fov), std::max(aspect, 1e-4f), near_plane, far_plane);
}

Mat4 camera_view(const Vec3& position, const Quat& rotation) {
  // The camera's own space has +Z forward; GL's looks down -z.
  const Mat4 world = glm::translate(Mat4(1), position) * glm::mat4_cast(rotation);
  return glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(world);
}

namespace {

template <class T>
T* live(const GameObject& o) {
  T* c = o.get_component<T>();
  return c && c->is_live() ? c : nullptr;
}

struct Builder {
  Engine& engine;
  Font* font;
  DrawList& out;
  const DrawnPoses* poses;
  float fraction;
  EventSystem* events;
  const SpriteAtlas* sprites;
  std::vector<PlacedGlyph> glyphs;

  void scene_object(const GameObject& o, const Mat4& parent) {
    if (!o.active_in_hierarchy()) return;
    const Transform& t = o.transform();
    Mat4 world;
    Vec3 p;
    Quat q;
    if (poses && poses->drawn_pose(o, fraction, p, q))
      world = glm::translate(Mat4(1), p) * glm::mat4_cast(q) * glm::scale(Mat4(1), t.lossy_scale());
    else
      world = parent * glm::translate(Mat4(1), t.local_position()) *
              glm::mat4_cast(t.local_rotation()) * glm::scale(Mat4(1), t.local_scale());
    for (const auto& c : o.components()) {
      if (!c->is_live()) continue;
      if (auto* m = dynamic_cast<const MeshRenderer*>(c.get())) {
        const int kind = std::clamp(static_cast<int>(m->mesh), 0, kPrimitiveMeshCount - 1);
        // A plane is flat whatever its y size; a zero there would leave its
        // normals undefined.
        const Vec3 size = m->mesh == PrimitiveMesh::Plane ? Vec3(m->size.x, 1, m->size.z) : m->size;
        auto& to = m->color.w < 1 ? out.translucent_meshes : out.meshes;
        to[static_cast<std::size_t>(kind)].push_back(
            {world * glm::scale(Mat4(1), size), m->color, m->material});
      } else if (auto* ps = dynamic_cast<const ParticleSystem*>(c.get())) {
        particles(*ps);
      }
    }
    for (const GameObject* child : o.children()) scene_object(*child, world);
  }

  void particles(const ParticleSystem& ps) {
    const Vec4 color = ps.main().start_color;
    const ParticleRendererSettings& look = ps.renderer();
    std::vector<ParticleInstance>& to = look.additive ? out.additive_particles : out.particles;
    // Particles move in fixed steps too: draw each between its last two
    // places (gravity aside), as bodies are.
    const float back = (1 - fraction) * Clock::kFixedStep;
    for (const Particle& p : ps.particles()) {
      Vec4 c = color;
      const float life = std::clamp(p.lifetime > 0 ? p.age / p.lifetime : 1.0f, 0.0f, 1.0f);
      if (look.color_over_lifetime)
        c = glm::mix(color, look.end_color, life);
      else if (life > 0.7f)
        c.w *= std::max(0.0f, (1 - life) / 0.3f);
      if (c.w <= 0) continue;
      const float size = p.size * (1 + (look.end_size - 1) * life);
      const Vec3 stretch = p.velocity * look.stretch;
      to.push_back({Vec4(p.position - p.velocity * back, size), c, Vec4(stretch, 0)});
    }
  }

  void quad(const Rect& r, const Vec4& color, UiFill fill, Vec2 uv0 = Vec2(0), Vec2 uv1 = Vec2(0)) {
    if (r.size.x <= 0 || r.size.y <= 0 || color.w <= 0) return;
    if (fill == UiFill::Disc) {
      uv0 = Vec2(-1);
      uv1 = Vec2(1);
    } else if (fill == UiFill::Solid) {
      // The atlas's always-covered corner.
      uv0 = uv1 = Vec2(0.5f / Font::kAtlasSize);
    }
    const float f = static_cast<float>(fill);
    const Vec2 a = r.min, b = r.max();
    const UiVertex v00{a, uv0, color, f}, v10{Vec2(b.x, a.y), Vec2(uv1.x, uv0.y), color, f};
    const UiVertex v11{b, uv1, color, f}, v01{Vec2(a.x, b.y), Vec2(uv0.x, uv1.y), color, f};
    out.ui.insert(out.ui.end(), {v00, v10, v11, v00, v11, v01});
  }

  // A solid quad turned by `radians` (counter-clockwise on the screen) about
  // `pivot`.
  // (A sprite's whole picture when `frame` is given.)
  void turned_quad(const Rect& r, const Vec2& pivot, float radians, const Vec4& color,
                   const SpriteFrame* frame = nullptr) {
    if (r.size.x <= 0 || r.size.y <= 0 || color.w <= 0) return;
    const float c = std::cos(radians), s = std::sin(radians);
    auto turn = [&](Vec2 p) {
      p -= pivot;
      return pivot + Vec2(p.x * c - p.y * s, p.x * s + p.y * c);
    };
    Vec2 uv0(0.5f / Font::kAtlasSize), uv1 = uv0;
    float f = static_cast<float>(UiFill::Solid);
    if (frame) {
      // Atlas rows run downwards, screen y upwards.
      uv0 = Vec2(frame->uv_min.x, frame->uv_max.y);
      uv1 = Vec2(frame->uv_max.x, frame->uv_min.y);
      f = static_cast<float>(UiFill::Sprite);
    }
    const Vec2 a = r.min, b = r.max();
    const UiVertex v00{turn(a), uv0, color, f},
        v10{turn(Vec2(b.x, a.y)), Vec2(uv1.x, uv0.y), color, f};
    const UiVertex v11{turn(b), uv1, color, f},
        v01{turn(Vec2(a.x, b.y)), Vec2(uv0.x, uv1.y), color, f};
    out.ui.insert(out.ui.end(), {v00, v10, v11, v00, v11, v01});
  }

  // A sprite over `r`; a 9-slice one keeps its corners at their reference
  // size (times `scale`, the canvas's) and stretches its edges and middle.
  void sprite(const Rect& r, const SpriteFrame& frame, const Vec4& color, float scale) {
    // From the sprite's bottom-left corner: atlas rows run downwards, screen
    // y upwards.
    const Vec2 origin(frame.uv_min.x, frame.uv_max.y);
    const Vec2 uv_span(frame.uv_max.x - frame.uv_min.x, frame.uv_min.y - frame.uv_max.y);
    if (!frame.sliced) {
      quad(r, color, UiFill::Sprite, origin, origin + uv_span);
      return;
    }
    const float border = SpriteAtlas::kSliceBorder;
    const Vec2 uv_border = uv_span * (border * frame.art_scale) / frame.texels;
    const float screen_border = std::min({border * scale, r.size.x * 0.5f, r.size.y * 0.5f});
    const float xs[4] = {r.min.x, r.min.x + screen_border, r.max().x - screen_border, r.max().x};
    const float ys[4] = {r.min.y, r.min.y + screen_border, r.max().y - screen_border, r.max().y};
    const float us[4] = {origin.x, origin.x + uv_border.x, origin.x + uv_span.x - uv_border.x,
                         origin.x + uv_span.x};
    const float vs[4] = {origin.y, origin.y + uv_border.y, origin.y + uv_span.y - uv_border.y,
                         origin.y + uv_span.y};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i)
        quad(Rect{Vec2(xs[i], ys[j]), Vec2(xs[i + 1] - xs[i], ys[j + 1] - ys[j])}, color,
             UiFill::Sprite, Vec2(us[i], vs[j]), Vec2(us[i + 1], vs[j + 1]));
  }

  const SpriteFrame* frame_of(const std::string& name) const {
    return sprites ? sprites->find(name) : nullptr;
  }

  void text(const Text& t, const Rect& r, float scale) {
    if (!font || t.text.empty()) return;
    const int px = std::clamp(static_cast<int>(std::lround(t.font_size * scale)), 1, 256);
    glyphs.clear();
    if (!font->layout(t.text, px, r.min, r.size, glyphs)) {
      glyphs.clear();
      font->layout(t.text, px, r.min, r.size, glyphs);
    }
    if (t.outline) {
      // The rim: the glyphs in a dark colour, shifted to the eight
      // neighbours at the rim's width, under the text itself.
      const float w = std::max(1.0f, std::round(2 * scale));
      const Vec4 rim(0.02f, 0.03f, 0.05f, 0.9f * t.color.w);
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (dx || dy) glyph_quads(rim, Vec2(static_cast<float>(dx), static_cast<float>(dy)) * w);
    }
    glyph_quads(t.color, Vec2(0));
  }

  void glyph_quads(const Vec4& color, const Vec2& offset) {
    const float inv = 1.0f / Font::kAtlasSize;
    for (const PlacedGlyph& g : glyphs) {
      // Atlas rows run downwards from the top, screen y upwards.
      const Vec2 uv_top_left(static_cast<float>(g.glyph->atlas_x) * inv,
                             static_cast<float>(g.glyph->atlas_y) * inv);
      const Vec2 uv_size(static_cast<float>(g.glyph->width) * inv,
                         static_cast<float>(g.glyph->height) * inv);
      quad(Rect{g.min + offset, g.size}, color, UiFill::Text,
           Vec2(uv_top_left.x, uv_top_left.y + uv_size.y),
           Vec2(uv_top_left.x + uv_size.x, uv_top_left.y));
    }
  }

  static Vec4 dimmed(Vec4 c) {
    const float grey = (c.x + c.y + c.z) / 3;
    return Vec4(glm::mix(Vec3(c), Vec3(grey), 0.7f) * 0.8f, c.w * 0.6f);
  }

  void widget(const GameObject& o) {
    if (!o.active_in_hierarchy()) return;
    if (const RectTransform* rt = live<RectTransform>(o)) {
      const Rect r = rt->screen_rect();
      const Button* button = live<Button>(o);
      const Slider* slider = live<Slider>(o);
      const bool disc = live<Joystick>(o) || (o.parent() && live<Joystick>(*o.parent()));
      if (const Image* img = live<Image>(o)) {
        Vec4 c = img->color;
        const SpriteFrame* frame = frame_of(img->shown_sprite());
        const bool held =
            (button || disc || live<VirtualButton>(o)) && events && events->is_pressed(o);
        if (button && !button->interactable) {
          c = dimmed(c);
        } else if (held) {
          // The art's own pressed look where it has one; darker otherwise.
          const SpriteFrame* pressed = frame ? frame_of(img->shown_sprite() + "_pressed") : nullptr;
          if (pressed)
            frame = pressed;
          else
            c = Vec4(Vec3(c) * 0.7f, c.w);
        }
        // A widget turned about the screen's normal (an arrow pointing the
        // way to something) turns about its pivot.
        const float turn = o.transform().local_euler_angles().z;
        if (std::abs(std::remainder(turn, 360.0f)) > 0.01f)
          turned_quad(r, r.min + r.size * rt->pivot, glm::radians(turn), c, frame);
        else if (frame)
          sprite(r, *frame, c, rt->scale_factor());
        else
          quad(r, c, disc ? UiFill::Disc : UiFill::Solid);
      }
      if (slider) {
        if (slider->vertical) {
          draw_lever(*slider, o, r);
        } else {
          // A slider taller than a bar (sized for a fingertip) shows its bar
          // in a band across the middle; the whole rectangle still takes the
          // pointer.
          const float band = std::min(r.size.y, kSliderBand * rt->scale_factor());
          const Rect bar{Vec2(r.min.x, r.min.y + (r.size.y - band) * 0.5f), Vec2(r.size.x, band)};
          draw_slider(*slider, o, bar);
        }
      }
      if (const Text* t = live<Text>(o)) text(*t, r, rt->scale_factor());
    }
    for (const GameObject* child : o.children()) widget(*child);
  }

  static constexpr float kSliderBand = 32;  // reference pixels

  // A vertical slider (the plane's throttle lever): filled from the bottom,
  // the knob a bar across it at the value.
  void draw_lever(const Slider& slider, const GameObject& o, const Rect& r) {
    if (!live<Image>(o)) quad(r, Vec4(0.1f, 0.1f, 0.12f, 0.75f), UiFill::Solid);
    Vec4 fill(0.35f, 0.8f, 0.4f, 1);
    if (const Graphic* g = live<Graphic>(o); g && !dynamic_cast<const Image*>(g)) fill = g->color;
    const float h = r.size.y * std::clamp(slider.normalized_value(), 0.0f, 1.0f);
    const float inset = std::min(2.0f, r.size.x * 0.2f);
    quad(Rect{r.min + Vec2(inset), Vec2(r.size.x - 2 * inset, std::max(0.0f, h - 2 * inset))},
         slider.interactable ? fill : dimmed(fill), UiFill::Solid);
    if (slider.interactable) {
      const float hh = std::max(8.0f, r.size.x * 0.35f);
      quad(
          Rect{Vec2(r.min.x - r.size.x * 0.2f, r.min.y + h - hh * 0.5f), Vec2(r.size.x * 1.4f, hh)},
          Vec4(0.95f, 0.95f, 0.95f, 1), UiFill::Solid);
    }
  }

  void draw_slider(const Slider& slider, const GameObject& o, const Rect& r) {
    const SpriteFrame* trough = frame_of("bar_9");
    const SpriteFrame* filled = frame_of("bar_fill_9");
    const float scale = o.get_component<RectTransform>()->scale_factor();
    if (!live<Image>(o)) {
      if (trough)
        sprite(r, *trough, Vec4(1), scale);
      else
        quad(r, Vec4(0.1f, 0.1f, 0.12f, 0.75f), UiFill::Solid);
    }
    Vec4 fill(0.35f, 0.8f, 0.4f, 1);
    if (const Graphic* g = live<Graphic>(o); g && !dynamic_cast<const Image*>(g)) fill = g->color;
    const float w = r.size.x * std::clamp(slider.normalized_value(), 0.0f, 1.0f);
    const float inset = std::min(2.0f, r.size.y * 0.2f);
    const Rect bar{r.min + Vec2(inset), Vec2(std::max(0.0f, w - 2 * inset), r.size.y - 2 * inset)};
    if (filled)
      sprite(bar, *filled, slider.interactable ? fill : dimmed(fill), scale);
    else
      quad(bar, slider.interactable ? fill : dimmed(fill), UiFill::Solid);
    if (slider.interactable) {
      const float hw = std::max(4.0f, r.size.y * 0.5f);
      quad(Rect{Vec2(r.min.x + w - hw * 0.5f, r.min.y - r.size.y * 0.25f),
                Vec2(hw, r.size.y * 1.5f)},
           Vec4(0.95f, 0.95f, 0.95f, 1), UiFill::Solid);
    }
  }
};

// Bounding radius of a mesh instance: the shapes fill the unit box.
float bounding_radius(const Mat4& model) {
  return 0.5f * std::sqrt(glm::dot(Vec3(model[0]), Vec3(model[0])) +
                          glm::dot(Vec3(model[1]), Vec3(model[1])) +
                          glm::dot(Vec3(model[2]), Vec3(model[2])));
}

// Drops meshes that lie wholly outside the view or wholly inside the fog
// (they would show the sky's colour anyway) and orders the rest: opaque
// ones nearest first, so that the depth test spares the hidden fragments'
// shading; see-through ones farthest first, so that each blends over what
// lies behind it.
void cull_and_sort(DrawList& out, float fog_end) {
  const Mat4 vp = out.projection * out.view;
  // The view's six planes (a x + b y + c z + d >= 0 inside), from the rows
  // of the view-projection matrix.
  Vec4 planes[6];
  const Vec4 row3(vp[0][3], vp[1][3], vp[2][3], vp[3][3]);
  for (int axis = 0; axis < 3; ++axis) {
    const Vec4 row(vp[0][axis], vp[1][axis], vp[2][axis], vp[3][axis]);
    planes[axis * 2] = row3 + row;
    planes[axis * 2 + 1] = row3 - row;
  }
  for (Vec4& p : planes) p /= std::max(glm::length(Vec3(p)), 1e-12f);
  struct Keyed {
    float distance;
    MeshInstance instance;
  };
  std::vector<Keyed> kept;
  auto cull = [&](std::vector<MeshInstance>& list, bool farthest_first) {
    kept.clear();
    for (const MeshInstance& m : list) {
      const Vec3 centre(m.model[3]);
      const float radius = bounding_radius(m.model);
      bool inside = true;
      for (const Vec4& p : planes)
        if (glm::dot(Vec3(p), centre) + p.w < -radius) inside = false;
      const float distance = glm::distance(centre, out.camera_position);
      if (fog_end > 0 && distance - radius > fog_end) inside = false;
      if (inside) kept.push_back({distance, m});
    }
    std::sort(kept.begin(), kept.end(), [farthest_first](const Keyed& a, const Keyed& b) {
      return farthest_first ? a.distance > b.distance : a.distance < b.distance;
    });
    list.clear();
    for (const Keyed& k : kept) list.push_back(k.instance);
  };
  for (auto& list : out.meshes) cull(list, false);
  for (auto& list : out.translucent_meshes) cull(list, true);
}

// Every mesh but the flat ones (ground, roads, markings: they only receive)
// that can throw a shadow into the shadow box: inside it across the light,
// anywhere along it.
// A burst right by the camera (a missile striking the soldier it follows,
// a few metres ahead) would cover the screen with one glowing square: no
// particle is drawn taller than this share of the view's height at its depth.
constexpr float kMaxParticleViewShare = 0.2f;

void bound_near_particles(DrawList& out) {
  const float view_height_per_metre = 2 * out.tan_half_fov.y;
  for (std::vector<ParticleInstance>* list : {&out.particles, &out.additive_particles})
    for (ParticleInstance& p : *list) {
      const float depth = glm::dot(Vec3(p.position_size) - out.camera_position, out.camera_forward);
      if (depth <= 0) continue;  // behind the eye: not drawn
      p.position_size.w =
          std::min(p.position_size.w, kMaxParticleViewShare * view_height_per_metre * depth);
    }
}

void gather_shadow_casters(DrawList& out) {
  const Mat4& vp = out.shadow.view_projection;
  for (int k = 0; k < kPrimitiveMeshCount; ++k) {
    if (k == static_cast<int>(PrimitiveMesh::Plane)) continue;
    auto& casters = out.shadow_casters[static_cast<std::size_t>(k)];
    for (const MeshInstance& m : out.meshes[static_cast<std::size_t>(k)]) {
      if (m.material == Material::Glow) continue;  // light itself
      const Vec4 c = vp * Vec4(Vec3(m.model[3]), 1);
      const float r = bounding_radius(m.model) / out.shadow.radius;
      if (std::fabs(c.x) > 1 + r || std::fabs(c.y) > 1 + r || c.z > 1 + r) continue;
      casters.push_back(m);
    }
  }
}

}  // namespace

void build_draw_list(Engine& engine, Font* font, DrawList& out, const SpriteAtlas* sprites) {
  out.clear();
  const Screen& screen = engine.service<Screen>();
  out.width = screen.width();
  out.height = screen.height();
  const double fixed_fraction = engine.clock().fixed_step_fraction();
  Builder b{engine,
            font,
            out,
            engine.find_service<DrawnPoses>(),
            static_cast<float>(fixed_fraction),
            engine.find_service<EventSystem>(),
            sprites && !sprites->empty() ? sprites : nullptr,
            {}};

  // The main camera; an object tagged "MainCamera" without a camera of its
  // own (a rig the follow code moves) looks with a default one.
  const Transform* eye = nullptr;
  const Camera defaults;
  const Camera* cam = Camera::main();
  if (cam) {
    eye = &cam->transform();
  } else {
    for (const GameObject* o : engine.find_with_tag("MainCamera"))
      if (o->active_in_hierarchy()) {
        eye = &o->transform();
        break;
      }
    cam = &defaults;
  }
  if (eye) {
    out.has_camera = true;
    out.camera_position = eye->position();
    out.camera_right = eye->right();
    out.camera_up = eye->up();
    out.camera_forward = eye->forward();
    const float tan_v = std::tan(glm::radians(std::clamp(cam->field_of_view, 0.01f, 179.0f)) / 2);
    out.tan_half_fov = Vec2(tan_v * static_cast<float>(out.width) / out.height, tan_v);
    out.view = camera_view(eye->position(), eye->rotation());
    out.projection =
        camera_projection(cam->field_of_view, static_cast<float>(out.width) / out.height,
                          cam->near_clip_plane, cam->far_clip_plane);
  }
  out.light_direction = normalized(Vec3(0.35f, -1.0f, 0.55f));
  out.light_color = Vec3(1, 0.96f, 0.9f);
  out.ambient_color = Vec3(0.35f, 0.38f, 0.45f);
  out.ground_color = DirectionalLight().ground_color;
  out.sky_color = Vec3(0.62f, 0.74f, 0.88f);
  for (const DirectionalLight* l : engine.find_objects_of_type<DirectionalLight>())
    if (l->is_live()) {
      out.light_direction = l->transform().forward();
      out.light_color = l->color * l->intensity;
      out.ambient_color = l->ambient_color;
      out.ground_color = l->ground_color;
      break;
    }
  for (const Fog* f : engine.find_objects_of_type<Fog>())
    if (f->is_live()) {
      out.fog = true;
      out.fog_start = f->start;
      out.fog_end = std::max(f->end, f->start + 1e-3f);
      out.sky_color = f->color;
      break;
    }
  // The sky deepens from the horizon's haze to a clear blue overhead.
  out.zenith_color = glm::mix(out.sky_color, Vec3(0.2f, 0.4f, 0.78f), 0.75f);

  if (out.has_camera) {
    for (const GameObject* root : engine.roots()) b.scene_object(*root, Mat4(1));
    bound_near_particles(out);
    out.shadows = true;
    out.shadow = shadow_box(out.camera_position, out.camera_forward, out.light_direction);
    gather_shadow_casters(out);
    cull_and_sort(out, out.fog ? out.fog_end : -1);
    // Blended particles over each other from the back; additive ones add
    // up the same in any order.
    const Vec3 eye_at = out.camera_position;
    std::sort(out.particles.begin(), out.particles.end(),
              [&](const ParticleInstance& a, const ParticleInstance& b) {
                return glm::distance(Vec3(a.position_size), eye_at) >
                       glm::distance(Vec3(b.position_size), eye_at);
              });
  }

  // Widgets: the outermost canvases in drawing order.
  std::vector<const Canvas*> canvases;
  for (const Canvas* c : engine.find_objects_of_type<Canvas>()) {
    if (!c->is_live() || !c->game_object().active_in_hierarchy()) continue;
    const GameObject* up = c->game_object().parent();
    bool nested = false;
    for (; up && !nested; up = up->parent()) nested = live<Canvas>(*up) != nullptr;
    if (!nested) canvases.push_back(c);
  }
  std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
    return a->sorting_order < b->sorting_order;
  });
  for (const Canvas* c : canvases) b.widget(c->game_object());

  if (const FadeLayer* fade = engine.find_service<FadeLayer>(); fade && fade->opacity() > 0)
    b.quad(Rect{Vec2(0), Vec2(static_cast<float>(out.width), static_cast<float>(out.height))},
           Vec4(0, 0, 0, std::min(fade->opacity(), 1.0f)), UiFill::Solid);
}

}  // namespace engine
