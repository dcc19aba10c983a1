#pragma once
// How a kept ray-cast hit is shown by tools (a behaviour that keeps its last
// hit declares it as run-time state): the point, normal and distance. The
// collider and object pointers are not written: they belong to the call that
// made the hit and may be gone since. Scene files cannot set a hit.

#include "platform/data/field_codec.h"
#include "platform/physics/collision.h"

namespace engine {

template <>
struct FieldCodec<RaycastHit> {
  static const char* kind() { return "ray-cast hit"; }
  static void read(JsonView, RaycastHit&, LoadContext&) {
    throw LoadError("a ray-cast hit is run-time state and cannot be set");
  }
  static Json write(const RaycastHit& v, SaveContext&) {
    return Json{{"point", detail::write_vec<3>(v.point)},
                {"normal", detail::write_vec<3>(v.normal)},
                {"distance", v.distance}};
  }
};

}  // namespace engine
