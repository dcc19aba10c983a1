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
  for (auto& m : meshes) m.clear();
  particles.clear();
  ui.clear();
}

std::size_t DrawList::mesh_count() const {
  std::size_t n = 0;
  for (const auto& m : meshes) n += m.size();
  return n;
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
        out.meshes[static_cast<std::size_t>(kind)].push_back(
            {world * glm::scale(Mat4(1), size), m->color});
      } else if (auto* ps = dynamic_cast<const ParticleSystem*>(c.get())) {
        particles(*ps);
      }
    }
    for (const GameObject* child : o.children()) scene_object(*child, world);
  }

  void particles(const ParticleSystem& ps) {
    const Vec4 color = ps.main().start_color;
    // Particles move in fixed steps too: draw each between its last two
    // places (gravity aside), as bodies are.
    const float back = (1 - fraction) * Clock::kFixedStep;
    for (const Particle& p : ps.particles()) {
      Vec4 c = color;
      const float life = p.lifetime > 0 ? p.age / p.lifetime : 1;
      if (life > 0.7f) c.w *= std::max(0.0f, (1 - life) / 0.3f);
      out.particles.push_back({Vec4(p.position - p.velocity * back, p.size), c});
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

  void text(const Text& t, const Rect& r, float scale) {
    if (!font || t.text.empty()) return;
    const int px = std::clamp(static_cast<int>(std::lround(t.font_size * scale)), 1, 256);
    glyphs.clear();
    if (!font->layout(t.text, px, r.min, r.size, glyphs)) {
      glyphs.clear();
      font->layout(t.text, px, r.min, r.size, glyphs);
    }
    const float inv = 1.0f / Font::kAtlasSize;
    for (const PlacedGlyph& g : glyphs) {
      // Atlas rows run downwards from the top, screen y upwards.
      const Vec2 uv_top_left(static_cast<float>(g.glyph->atlas_x) * inv,
                             static_cast<float>(g.glyph->atlas_y) * inv);
      const Vec2 uv_size(static_cast<float>(g.glyph->width) * inv,
                         static_cast<float>(g.glyph->height) * inv);
      quad(Rect{g.min, g.size}, t.color, UiFill::Text,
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
        if (button && !button->interactable)
          c = dimmed(c);
        else if ((button || disc || live<VirtualButton>(o)) && events && events->is_pressed(o))
          c = Vec4(Vec3(c) * 0.7f, c.w);
        quad(r, c, disc ? UiFill::Disc : UiFill::Solid);
      }
      if (slider) {
        if (!live<Image>(o)) quad(r, Vec4(0.1f, 0.1f, 0.12f, 0.75f), UiFill::Solid);
        Vec4 fill(0.35f, 0.8f, 0.4f, 1);
        if (const Graphic* g = live<Graphic>(o); g && !dynamic_cast<const Image*>(g))
          fill = g->color;
        const float share = std::clamp(slider->normalized_value(), 0.0f, 1.0f);
        if (slider->vertical) {
          // Filled from the bottom, the knob a bar across at the value.
          const float h = r.size.y * share;
          const float inset = std::min(2.0f, r.size.x * 0.2f);
          quad(Rect{r.min + Vec2(inset), Vec2(r.size.x - 2 * inset, std::max(0.0f, h - 2 * inset))},
               slider->interactable ? fill : dimmed(fill), UiFill::Solid);
          if (slider->interactable) {
            const float hh = std::max(8.0f, r.size.x * 0.35f);
            quad(Rect{Vec2(r.min.x - r.size.x * 0.2f, r.min.y + h - hh * 0.5f),
                      Vec2(r.size.x * 1.4f, hh)},
                 Vec4(0.95f, 0.95f, 0.95f, 1), UiFill::Solid);
          }
        }
        const float w = r.size.x * share;
        const float inset = std::min(2.0f, r.size.y * 0.2f);
        if (!slider->vertical)
          quad(Rect{r.min + Vec2(inset), Vec2(std::max(0.0f, w - 2 * inset), r.size.y - 2 * inset)},
               slider->interactable ? fill : dimmed(fill), UiFill::Solid);
        if (slider->interactable && !slider->vertical) {
          const float hw = std::max(4.0f, r.size.y * 0.5f);
          quad(Rect{Vec2(r.min.x + w - hw * 0.5f, r.min.y - r.size.y * 0.25f),
                    Vec2(hw, r.size.y * 1.5f)},
               Vec4(0.95f, 0.95f, 0.95f, 1), UiFill::Solid);
        }
      }
      if (const Text* t = live<Text>(o)) text(*t, r, rt->scale_factor());
    }
    for (const GameObject* child : o.children()) widget(*child);
  }
};

// Drops meshes that lie wholly outside the view or wholly inside the fog
// (they would show the sky's colour anyway) and orders the rest nearest
// first, so that the depth test spares the hidden fragments' shading.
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
  for (auto& list : out.meshes) {
    kept.clear();
    for (const MeshInstance& m : list) {
      const Vec3 centre(m.model[3]);
      // The shapes fill the unit box: half its diagonal bounds them.
      const float radius = 0.5f * std::sqrt(glm::dot(Vec3(m.model[0]), Vec3(m.model[0])) +
                                            glm::dot(Vec3(m.model[1]), Vec3(m.model[1])) +
                                            glm::dot(Vec3(m.model[2]), Vec3(m.model[2])));
      bool inside = true;
      for (const Vec4& p : planes)
        if (glm::dot(Vec3(p), centre) + p.w < -radius) inside = false;
      const float distance = glm::distance(centre, out.camera_position);
      if (fog_end > 0 && distance - radius > fog_end) inside = false;
      if (inside) kept.push_back({distance, m});
    }
    std::sort(kept.begin(), kept.end(),
              [](const Keyed& a, const Keyed& b) { return a.distance < b.distance; });
    list.clear();
    for (const Keyed& k : kept) list.push_back(k.instance);
  }
}

}  // namespace

void build_draw_list(Engine& engine, Font* font, DrawList& out) {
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
    out.view = camera_view(eye->position(), eye->rotation());
    out.projection =
        camera_projection(cam->field_of_view, static_cast<float>(out.width) / out.height,
                          cam->near_clip_plane, cam->far_clip_plane);
  }
  out.light_direction = normalized(Vec3(0.35f, -1.0f, 0.55f));
  out.light_color = Vec3(1, 0.96f, 0.9f);
  out.ambient_color = Vec3(0.35f, 0.38f, 0.45f);
  out.sky_color = Vec3(0.52f, 0.68f, 0.88f);
  for (const DirectionalLight* l : engine.find_objects_of_type<DirectionalLight>())
    if (l->is_live()) {
      out.light_direction = l->transform().forward();
      out.light_color = l->color * l->intensity;
      out.ambient_color = l->ambient_color;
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

  if (out.has_camera) {
    for (const GameObject* root : engine.roots()) b.scene_object(*root, Mat4(1));
    cull_and_sort(out, out.fog ? out.fog_end : -1);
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
