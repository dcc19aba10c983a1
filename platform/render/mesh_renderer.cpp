/*
 * Registers the render components and translates primitive shapes between enum values and names.
 * Reading and writing share one table, so a written name reads back as the same shape.
 */
#include "platform/render/mesh_renderer.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(MeshRenderer);
ENGINE_REGISTER_COMPONENT(DirectionalLight);
ENGINE_REGISTER_COMPONENT(Fog);

namespace {
// Indexed by the enum's value, so the order must follow PrimitiveMesh.
constexpr const char* kNames[kPrimitiveMeshCount] = {"Box", "Sphere", "Capsule", "Cylinder",
                                                     "Plane"};
}

const char* primitive_mesh_name(PrimitiveMesh mesh) {
  const int i = static_cast<int>(mesh);
  return i >= 0 && i < kPrimitiveMeshCount ? kNames[i] : "?";
}

void FieldCodec<PrimitiveMesh>::read(JsonView j, PrimitiveMesh& v, LoadContext&) {
  if (!j.is_string()) detail::expected("a mesh name", j);
  const std::string name = j.get<std::string>();
  // The match is exact, including case: "box" is not found and ends in the LoadError.
  for (int i = 0; i < kPrimitiveMeshCount; ++i)
    if (name == kNames[i]) {
      v = static_cast<PrimitiveMesh>(i);
      return;
    }
  throw LoadError("unknown mesh \"" + name + "\" (Box, Sphere, Capsule, Cylinder or Plane)");
}

Json FieldCodec<PrimitiveMesh>::write(PrimitiveMesh v, SaveContext&) {
  return primitive_mesh_name(v);
}

}  // namespace engine
