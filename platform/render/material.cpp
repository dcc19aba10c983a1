/*
 * Two tables indexed by the enum's integer value drive this code: one holds the scene-file names,
 * the other the texture layouts. Loading searches the names and saving indexes them, so both
 * directions share one spelling.
 */
#include "platform/render/material.h"

#include <string>

namespace engine {
namespace {

// Entries follow the order of Material's enumerators; reordering one side alone would change what
// existing scene files mean.
constexpr const char* kNames[kMaterialCount] = {
    "none",  "asphalt", "concrete", "grass",   "pavement", "facade", "metal",
    "paint", "cloth",   "wood",     "foliage", "burnt",    "glow"};

// Repeats in metres: paving stones of half a metre in fours, a facade bay
// of 3.3 m by a 3 m storey, the road's 8 m width.
constexpr MaterialLayout kLayouts[kMaterialCount] = {
    {0, 1, 1, 0},        {1, 8, 8, 0},  {2, 8, 8, 0}, {3, 4, 4, 0},       {4, 2, 2, 0},
    {5, 3.3f, 3, 1},     {6, 1, 1, 0},  {7, 2, 2, 0}, {8, 0.6f, 0.6f, 0}, {9, 1.2f, 1.2f, 0},
    {10, 1.5f, 1.5f, 0}, {11, 2, 2, 0}, {12, 1, 1, 2}};

}  // namespace

const MaterialLayout& material_layout(Material m) {
  const int i = static_cast<int>(m);
  // A value outside the enum, such as 13, gets entry 0, the plain layout.
  return kLayouts[i >= 0 && i < kMaterialCount ? i : 0];
}

const char* material_name(Material m) {
  const int i = static_cast<int>(m);
  return i >= 0 && i < kMaterialCount ? kNames[i] : "?";
}

void FieldCodec<Material>::read(JsonView j, Material& v, LoadContext&) {
  if (!j.is_string()) detail::expected("a material name", j);
  const std::string name = j.get<std::string>();
  // The match is case-sensitive: "grass" gives 3, Material::Grass, while "Grass" reaches the throw
  // with v unchanged.
  for (int i = 0; i < kMaterialCount; ++i)
    if (name == kNames[i]) {
      v = static_cast<Material>(i);
      return;
    }
  std::string known;
  // The first name gets no comma before it.
  for (int i = 0; i < kMaterialCount; ++i) known += (i ? ", " : "") + std::string(kNames[i]);
  throw LoadError("unknown material \"" + name + "\" (" + known + ")");
}

Json FieldCodec<Material>::write(Material v, SaveContext&) {
  return material_name(v);
}

}  // namespace engine
