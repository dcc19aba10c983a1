#pragma once
// The patterns of the materials (material.h), made at start-up from code:
// the repository holds no images. Each layer is a square of RGBA texels
// that repeats seamlessly; rgb is the pattern's colour and alpha says how
// much the mesh's colour tints it (1 the base, 0 details that keep their
// own colour). Rows run from v = 0 upwards, as GL takes them.

#include <cstdint>
#include <vector>

namespace engine {

inline constexpr int kMaterialTextureSize = 256;

// The texels of one layer (0 .. kMaterialLayerCount - 1), `size` x `size`.
std::vector<std::uint8_t> material_texels(int layer, int size = kMaterialTextureSize);

}  // namespace engine
