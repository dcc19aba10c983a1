#include "platform/render/primitive_geometry.h"

#include <cmath>

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;

// Adds a triangle, turned if needed so that it faces along its normals.
void triangle(std::vector<MeshVertex>& out, MeshVertex a, MeshVertex b, MeshVertex c) {
  const Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
  if (glm::dot(face, a.normal + b.normal + c.normal) < 0) std::swap(b, c);
  out.push_back(a);
  out.push_back(b);
  out.push_back(c);
}

void quad(std::vector<MeshVertex>& out, const MeshVertex& a, const MeshVertex& b,
          const MeshVertex& c, const MeshVertex& d) {
  triangle(out, a, b, c);
  triangle(out, a, c, d);
}

std::vector<MeshVertex> box() {
  std::vector<MeshVertex> out;
  for (int axis = 0; axis < 3; ++axis)
    for (float sign : {-1.0f, 1.0f}) {
      Vec3 n(0);
      n[axis] = sign;
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      MeshVertex corner[4];
      const float us[4] = {-0.5f, 0.5f, 0.5f, -0.5f}, vs[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
      for (int i = 0; i < 4; ++i) {
        Vec3 p(0);
        p[axis] = 0.5f * sign;
        p[u] = us[i];
        p[v] = vs[i];
        corner[i] = {p, n};
      }
      quad(out, corner[0], corner[1], corner[2], corner[3]);
    }
  return out;
}

// A surface of revolution about y: `profile(t)` gives (radius, height) and
// the outward normal in the (r, y) plane for t from 0 (bottom) to 1 (top).
template <class Profile>
std::vector<MeshVertex> revolve(int segments, int rings, Profile profile) {
  std::vector<MeshVertex> out;
  auto vertex = [&](int ring, int seg) {
    const auto [r, y, nr, ny] = profile(static_cast<float>(ring) / rings);
    const float a = 2 * kPi * static_cast<float>(seg) / segments;
    const float c = std::cos(a), s = std::sin(a);
    return MeshVertex{Vec3(r * c, y, r * s), normalized(Vec3(nr * c, ny, nr * s))};
  };
  for (int ring = 0; ring < rings; ++ring)
    for (int seg = 0; seg < segments; ++seg) {
      const MeshVertex a = vertex(ring, seg), b = vertex(ring, seg + 1);
      const MeshVertex c = vertex(ring + 1, seg + 1), d = vertex(ring + 1, seg);
      // Rings at a pole collapse to a point: one triangle there.
      if (glm::length(a.position - b.position) < 1e-6f)
        triangle(out, a, c, d);
      else if (glm::length(c.position - d.position) < 1e-6f)
        triangle(out, a, b, c);
      else
        quad(out, a, b, c, d);
    }
  return out;
}

struct ProfilePoint {
  float r, y, nr, ny;
};

std::vector<MeshVertex> sphere() {
  return revolve(20, 12, [](float t) {
    const float phi = kPi * (t - 0.5f);  // -pi/2 .. pi/2
    return ProfilePoint{0.5f * std::cos(phi), 0.5f * std::sin(phi), std::cos(phi), std::sin(phi)};
  });
}

// Radius 0.5 and height 1 before scaling: two half-spheres of radius 0.25 in
// height (so that a capsule of size (0.5, 1.8, 0.5) has round ends).
std::vector<MeshVertex> capsule() {
  return revolve(16, 14, [](float t) {
    // Seven rings on each cap, the straight middle between them.
    const float cap = 0.25f;
    float phi;
    float centre;
    if (t <= 0.5f) {
      phi = kPi * (t * 2 - 1) * 0.5f;  // -pi/2 .. 0
      centre = -0.5f + cap;
    } else {
      phi = kPi * (t * 2 - 1) * 0.5f;  // 0 .. pi/2
      centre = 0.5f - cap;
    }
    return ProfilePoint{0.5f * std::cos(phi), centre + cap * std::sin(phi), std::cos(phi),
                        std::sin(phi)};
  });
}

std::vector<MeshVertex> cylinder() {
  std::vector<MeshVertex> out = revolve(20, 1, [](float t) {
    return ProfilePoint{0.5f, t - 0.5f, 1, 0};
  });
  const int segments = 20;
  for (float sign : {-1.0f, 1.0f}) {
    const Vec3 n(0, sign, 0);
    const MeshVertex centre{Vec3(0, 0.5f * sign, 0), n};
    for (int seg = 0; seg < segments; ++seg) {
      const float a0 = 2 * kPi * static_cast<float>(seg) / segments;
      const float a1 = 2 * kPi * static_cast<float>(seg + 1) / segments;
      triangle(out, centre, {Vec3(0.5f * std::cos(a0), 0.5f * sign, 0.5f * std::sin(a0)), n},
               {Vec3(0.5f * std::cos(a1), 0.5f * sign, 0.5f * std::sin(a1)), n});
    }
  }
  return out;
}

// A grid rather than one quad: light and fog are worked out per vertex, and
// a ground plane hundreds of metres across needs vertices near the camera
// for its fog to start at the right distance.
std::vector<MeshVertex> plane() {
  std::vector<MeshVertex> out;
  const Vec3 n(0, 1, 0);
  constexpr int cells = 32;
  auto at = [&](int i, int j) {
    return MeshVertex{
        Vec3(static_cast<float>(i) / cells - 0.5f, 0, static_cast<float>(j) / cells - 0.5f), n};
  };
  for (int i = 0; i < cells; ++i)
    for (int j = 0; j < cells; ++j)
      quad(out, at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
  return out;
}

}  // namespace

std::vector<MeshVertex> primitive_geometry(PrimitiveMesh mesh) {
  switch (mesh) {
    case PrimitiveMesh::Box:
      return box();
    case PrimitiveMesh::Sphere:
      return sphere();
    case PrimitiveMesh::Capsule:
      return capsule();
    case PrimitiveMesh::Cylinder:
      return cylinder();
    case PrimitiveMesh::Plane:
      return plane();
  }
  return box();
}

}  // namespace engine
