#pragma once
// What an object looks like in the 3D view: one primitive shape in one
// material colour, drawn at the object's place. A model made of several
// shapes (a soldier, a car, a plane) is a tree of objects, each child with
// its own MeshRenderer; they move with their parent.
//
// `size` is the shape's extent in metres along the object's x, y and z axes
// (the box it fills), before the object's scale: a box of size (2, 1, 4) is
// 2 m wide, 1 m high and 4 m long. A plane lies in the object's x-z plane
// facing up (its y size is not used); a capsule and a cylinder stand along y.
// Gameplay may change `color` at any time (a target car turns black when it
// bursts); the next drawn frame shows it. `material` names the surface
// pattern the colour tints (material.h); "none" is the plain colour.
//
// Everything but a plane casts a shadow from the scene's sun; everything
// receives one.

#include "platform/core/component.h"
#include "platform/data/registry.h"
#include "platform/math/rotation.h"
#include "platform/render/material.h"

namespace engine {

enum class PrimitiveMesh { Box = 0, Sphere = 1, Capsule = 2, Cylinder = 3, Plane = 4 };
inline constexpr int kPrimitiveMeshCount = 5;

// Scene files name the shape: "Box", "Sphere", "Capsule", "Cylinder" or
// "Plane"; anything else fails the load.
template <>
struct FieldCodec<PrimitiveMesh> {
  static const char* kind() { return "mesh name"; }
  static void read(JsonView j, PrimitiveMesh& v, LoadContext& ctx);
  static Json write(PrimitiveMesh v, SaveContext& ctx);
};
const char* primitive_mesh_name(PrimitiveMesh mesh);

class MeshRenderer : public Component {
 public:
  PrimitiveMesh mesh = PrimitiveMesh::Box;
  Vec3 size{1, 1, 1};      // metres, along the object's own axes
  Vec4 color{1, 1, 1, 1};  // RGBA, 0..1; alpha below 1 is see-through and throws no shadow
  Material material = Material::None;

  static void describe(ClassBuilder<MeshRenderer>& c) {
    c.field("mesh", &MeshRenderer::mesh);
    c.field("size", &MeshRenderer::size);
    c.field("color", &MeshRenderer::color);
    c.field("material", &MeshRenderer::material);
  }
};

// The scene's sun: light travels along the object's forward axis (+Z), and
// stands in the sky as a disc where it comes from. It casts shadows. Light
// that the sky and the ground throw back reaches every surface: faces
// turned up get `ambientColor` (the sky's), faces turned down `groundColor`,
// and those between a blend, so a face turned from the sun still shows its
// shape. Without one in the scene a default sun shines from above and
// behind the camera's start.
class DirectionalLight : public Component {
 public:
  Vec3 color{1, 0.96f, 0.9f};
  float intensity = 1;
  Vec3 ambient_color{0.35f, 0.38f, 0.45f};
  Vec3 ground_color{0.25f, 0.22f, 0.18f};

  static void describe(ClassBuilder<DirectionalLight>& c) {
    c.field("color", &DirectionalLight::color);
    c.field("intensity", &DirectionalLight::intensity);
    c.field("ambientColor", &DirectionalLight::ambient_color);
    c.field("groundColor", &DirectionalLight::ground_color);
  }
};

// Linear distance fog: surfaces nearer than `start` metres from the camera
// show their own colour, those beyond `end` the fog colour, which is also
// the sky's at the horizon (the sky deepens to blue above it). Without one
// in the scene there is no fog and the horizon is a pale blue.
class Fog : public Component {
 public:
  Vec3 color{0.62f, 0.72f, 0.82f};
  float start = 60;
  float end = 300;

  static void describe(ClassBuilder<Fog>& c) {
    c.field("color", &Fog::color);
    c.field("start", &Fog::start);
    c.field("end", &Fog::end);
  }
};

}  // namespace engine
