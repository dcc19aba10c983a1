#pragma once
// The surface a mesh is drawn with, named in the scene's MeshRenderer
// ("material": "asphalt"). Every material is a pattern made at start-up
// (material_textures.h), repeated over the surface in metres, so a house
// of any size shows windows of the same size. The mesh's colour tints the
// pattern's base (the asphalt's grey, the facade's wall) and leaves its
// details their own colour (lane markings stay white, window glass stays
// glass). Without a material a mesh is its plain colour.

#include "platform/data/field_codec.h"

namespace engine {

enum class Material : int {
  None = 0,
  Asphalt,   // road surface with white edge lines; 8 m across, along the mesh's z
  Concrete,  // airfield slabs
  Grass,
  Pavement,  // square paving stones
  Facade,    // wall with a window in each bay, doors on the ground floor, a flat roof on top
  Metal,     // brushed, with panel seams
  Paint,     // painted body panels of a vehicle
  Cloth,     // woven fabric with blotches (uniforms, tents, sandbags)
  Wood,      // planks
  Foliage,   // leaves
  Burnt,     // charred, whatever the colour (wrecks, scorch marks)
  Glow,      // its own colour, neither lit nor shadowed (tracers, lamps, markers)
};
inline constexpr int kMaterialCount = 13;

// How the renderer lays a material out.
struct MaterialLayout {
  int layer;             // first texture layer of the pattern
  float tile_u, tile_v;  // metres of the surface one repeat of the pattern covers
  int kind;              // 0 plain pattern, 1 facade (bays, doors, roof), 2 unlit
};

// Texture layers of all materials (the facade takes three: wall, ground
// floor with a door, roof).
inline constexpr int kMaterialLayerCount = kMaterialCount + 2;
const MaterialLayout& material_layout(Material m);
const char* material_name(Material m);

// Scene files name it in lower case; "none" or leaving it out is the plain
// colour; any other name fails the load, listing the names.
template <>
struct FieldCodec<Material> {
  static const char* kind() { return "material name"; }
  static void read(JsonView j, Material& v, LoadContext& ctx);
  static Json write(Material v, SaveContext& ctx);
};

}  // namespace engine
