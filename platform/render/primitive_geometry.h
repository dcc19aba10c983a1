#pragma once
// Triangle lists of the primitive shapes, each filling the box from -0.5 to
// 0.5 on every axis (the plane: x and z, at y = 0, facing +y), with outward
// normals. Every triangle winds so that the cross product of its first two
// edges points out of the shape. The renderer scales them by each mesh's
// size.

#include <vector>

#include "platform/math/rotation.h"
#include "platform/render/mesh_renderer.h"

namespace engine {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
};

std::vector<MeshVertex> primitive_geometry(PrimitiveMesh mesh);

}  // namespace engine
