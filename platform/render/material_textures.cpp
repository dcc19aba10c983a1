/*
 * Computes the texels of a material layer from their positions alone, with no stored state, so the
 * same layer and size give the same bytes. material_texels walks the square, turns a texel's
 * centre into u and v and its column and row into hash coordinates, and hands these to the pattern
 * function the layer selects. The patterns draw on noise and its octave sum fbm, which vary
 * smoothly and join at the tile's edges, and on hash for specks and single shades. They return a
 * float colour with a tint alpha, which material_texels scales and rounds to bytes.
 */
#include "platform/render/material_textures.h"

#include <algorithm>
#include <cmath>

#include "platform/render/material.h"

namespace engine {
namespace {

struct Texel {
  float r, g, b, a;
};

// A repeatable hash of a lattice point.
float hash(int x, int y, int seed) {
  // Unsigned arithmetic, so large products wrap with a defined result. The different multipliers
  // keep points such as (1, 2) and (2, 1) apart.
  std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8da6b343u ^
                    static_cast<std::uint32_t>(y) * 0xd8163841u ^
                    static_cast<std::uint32_t>(seed) * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  // The low 24 bits fit a float exactly, so the result runs from 0 up to but not including 1.
  return static_cast<float>(h & 0xffffffu) / static_cast<float>(0x1000000);
}

int wrap(int i, int period) {
  // The remainder takes the sign of i: for a period of 16, -1 becomes 15. Likewise 16 becomes 0,
  // which joins the last cell to the first.
  const int m = i % period;
  return m < 0 ? m + period : m;
}

// Smooth value noise over a lattice of `px` x `py` cells across the tile,
// repeating at the tile's edges.
float noise(float u, float v, int px, int py, int seed) {
  const float x = u * static_cast<float>(px), y = v * static_cast<float>(py);
  const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  float fx = x - static_cast<float>(ix), fy = y - static_cast<float>(iy);
  // Smoothstep: the slope is zero at both ends of a cell, so no creases show along the lattice
  // lines. 0.25 becomes 0.156.
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  const float a = hash(wrap(ix, px), wrap(iy, py), seed);
  const float b = hash(wrap(ix + 1, px), wrap(iy, py), seed);
  const float c = hash(wrap(ix, px), wrap(iy + 1, py), seed);
  const float d = hash(wrap(ix + 1, px), wrap(iy + 1, py), seed);
  // Blends along x on the lower and upper lattice rows, then between the two by fy. The result
  // stays within the four corner values.
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Four octaves from `cells` upwards; 0..1 around 0.5.
float fbm(float u, float v, int cells_u, int cells_v, int seed) {
  float sum = 0, weight = 0.5f, total = 0;
  for (int octave = 0; octave < 4; ++octave) {
    // Doubling keeps the cell counts whole, so every octave still repeats at the edges: 16 gives
    // 16, 32, 64 and 128. A call uses the seeds from `seed` to `seed + 3`.
    sum += weight * noise(u, v, cells_u << octave, cells_v << octave, seed + octave);
    total += weight;
    weight *= 0.5f;
  }
  // The weights add up to 0.9375; dividing by them restores the full range.
  return sum / total;
}

Texel grey(float g, float a = 1) {
  return {g, g, g, a};
}

bool in(float x, float lo, float hi) {
  return x >= lo && x <= hi;
}

Texel asphalt(float u, float v, int x, int y) {
  float g = 0.82f + 0.3f * (fbm(u, v, 16, 16, 11) - 0.5f);
  if (hash(x, y, 12) > 0.96f) g += 0.18f;
  // Edge lines 20 cm wide at 15 cm from the road's sides, and the centre
  // dashes (3 m of every 8).
  const bool edge = in(u, 0.456f, 0.481f) || in(u, 0.519f, 0.544f);
  const bool dash = (u < 0.009f || u > 0.991f) && v < 0.375f;
  if (edge || dash) {
    const float wear = 0.85f + 0.15f * fbm(u, v, 32, 32, 13);
    return {0.93f * wear, 0.92f * wear, 0.86f * wear, 0};
  }
  return grey(g);
}

Texel concrete(float u, float v, int, int) {
  float g = 0.9f + 0.16f * (fbm(u, v, 8, 8, 21) - 0.5f);
  // Distance to the nearest joint, at 0, 0.5 or 1: u = 0.49 gives 0.01.
  const float ju = std::min(std::fabs(u - 0.5f), std::min(u, 1 - u));
  const float jv = std::min(std::fabs(v - 0.5f), std::min(v, 1 - v));
  if (ju < 0.004f || jv < 0.004f) g *= 0.62f;
  return grey(g);
}

Texel grass(float u, float v, int x, int y) {
  const float patch = fbm(u, v, 4, 4, 31);
  const float blade = 0.78f + 0.44f * hash(x, y, 32);
  // No dryness up to a patch value of 0.55, full from 0.8; 0.675 gives half. Dryness lifts red
  // most and lowers blue, which turns the grass yellow.
  const float dry = std::clamp((patch - 0.55f) * 4, 0.0f, 1.0f);
  const float n = 0.85f + 0.3f * fbm(u, v, 16, 16, 33);
  return {(0.9f + 0.35f * dry) * blade * n, (1.0f + 0.05f * dry) * blade * n,
          (0.85f - 0.1f * dry) * blade * n, 1};
}

Texel pavement(float u, float v, int, int) {
  const float su = u * 4, sv = v * 4;
  const float fu = su - std::floor(su), fv = sv - std::floor(sv);
  if (fu < 0.04f || fu > 0.96f || fv < 0.04f || fv > 0.96f) return grey(0.55f);
  // Hashing the stone's index, 0 to 3 each way, gives one shade to the whole stone.
  const float stone = 0.84f + 0.2f * hash(static_cast<int>(su), static_cast<int>(sv), 41);
  return grey(stone * (0.92f + 0.16f * fbm(u, v, 16, 16, 42)));
}

Texel wall(float u, float v) {
  float g = 0.92f + 0.12f * (fbm(u, v, 8, 8, 51) - 0.5f);
  if (v < 0.035f) g *= 0.82f;  // the band between storeys
  return grey(g);
}

Texel glass(float u, float v, float u0, float v0, float w, float h) {
  // s and t run from 0 to 1 across the pane. The streak slants: it is centred on s = 0.9 at the
  // bottom and s = 0.1 at the top.
  const float s = (u - u0) / w, t = (v - v0) / h;
  const float streak = std::fabs(s + t * 0.8f - 0.9f) < 0.12f ? 0.12f : 0;
  return {0.16f + 0.12f * t + streak, 0.24f + 0.14f * t + streak, 0.34f + 0.18f * t + streak, 0};
}

Texel facade(float u, float v, int, int) {
  constexpr Texel frame{0.9f, 0.9f, 0.87f, 0};
  // Tested before the window because the sill is wider and both include v = 0.3.
  if (in(u, 0.22f, 0.78f) && in(v, 0.25f, 0.3f)) return {0.75f, 0.74f, 0.7f, 0};  // sill
  if (in(u, 0.25f, 0.75f) && in(v, 0.3f, 0.84f)) {
    if (!in(u, 0.275f, 0.725f) || !in(v, 0.325f, 0.815f) || std::fabs(u - 0.5f) < 0.012f ||
        std::fabs(v - 0.68f) < 0.01f)
      return frame;
    // The pane is the area inside the frame: 0.275 + 0.45 = 0.725 and 0.325 + 0.49 = 0.815. Change
    // the two together.
    return glass(u, v, 0.275f, 0.325f, 0.45f, 0.49f);
  }
  return wall(u, v);
}

Texel door(float u, float v, int, int) {
  constexpr Texel frame{0.85f, 0.84f, 0.8f, 0};
  if (in(u, 0.3f, 0.7f) && v < 0.74f) {
    if (!in(u, 0.33f, 0.67f) || v > 0.71f) return frame;
    if (in(u, 0.38f, 0.62f) && in(v, 0.45f, 0.66f)) return glass(u, v, 0.38f, 0.45f, 0.24f, 0.21f);
    const float grain = 0.9f + 0.1f * fbm(u, v, 4, 32, 61);
    const bool panel = in(u, 0.38f, 0.62f) && in(v, 0.08f, 0.38f);
    const float shade = panel ? 0.85f : 1.0f;
    return {0.42f * grain * shade, 0.26f * grain * shade, 0.14f * grain * shade, 0};
  }
  if (in(u, 0.26f, 0.74f) && in(v, 0.74f, 0.8f)) return {0.3f, 0.3f, 0.32f, 0};  // canopy
  return wall(u, v);
}

Texel roof(float u, float v, int x, int y) {
  float g = 0.5f + 0.16f * fbm(u, v, 16, 16, 71);
  if (hash(x, y, 72) > 0.93f) g += 0.12f;
  return {g, g, g * 1.02f, 0.3f};
}

Texel metal(float u, float v, int x, int y) {
  // 2 cells along u but 64 along v stretch the noise into fine streaks along u.
  float g = 0.86f + 0.18f * (fbm(u, v, 2, 64, 81) - 0.5f) + 0.04f * (hash(x, y, 82) - 0.5f);
  if (u < 0.006f || v < 0.006f) g *= 0.55f;
  // Folding u and v about the middle puts a rivet 0.04 in from both edges at all four corners; its
  // radius is about 0.011.
  const float du = std::min(u, 1 - u) - 0.04f, dv = std::min(v, 1 - v) - 0.04f;
  if (du * du + dv * dv < 0.00012f) g *= 1.25f;  // rivets by the seams' corners
  return grey(g);
}

Texel paint(float u, float v, int, int) {
  float g = 0.97f + 0.06f * (fbm(u, v, 4, 4, 91) - 0.5f);
  // The border seam is drawn at the low edges alone, since the next tile's low edge follows the
  // high one.
  if (std::fabs(u - 0.5f) < 0.004f || u < 0.004f || v < 0.004f) g *= 0.5f;  // panel seams
  return grey(g);
}

Texel cloth(float u, float v, int x, int y) {
  // Halving x and y makes the checks of the weave 2 x 2 hash texels.
  const float weave = ((x / 2 + y / 2) % 2) ? 0.93f : 1.03f;
  const float blotch = fbm(u, v, 4, 4, 101);
  const float camo = blotch < 0.42f ? 0.72f : blotch > 0.6f ? 1.16f : 0.95f;
  return grey(weave * camo * (0.95f + 0.1f * hash(x, y, 102)));
}

Texel wood(float u, float v, int, int) {
  const float plank = u * 5;
  const float f = plank - std::floor(plank);
  if (f < 0.04f) return {0.42f, 0.4f, 0.38f, 1};
  // 14 whole waves along v, so the grain meets itself where the tile repeats. The noise bends the
  // lines, and 1.7 per plank shifts them so that neighbours differ.
  const float grain =
      0.5f +
      0.5f * std::sin((v * 14 + fbm(u, v, 8, 2, 111) * 5 + std::floor(plank) * 1.7f) * 6.283f);
  const float g = 0.8f + 0.16f * grain + 0.08f * hash(static_cast<int>(plank), 0, 112);
  return {g * 1.05f, g, g * 0.92f, 1};
}

Texel foliage(float u, float v, int x, int y) {
  const float clump = fbm(u, v, 6, 6, 121);
  const float leaf = noise(u, v, 48, 48, 122);
  const float g = (0.7f + 0.5f * clump) * (0.8f + 0.35f * leaf) * (0.92f + 0.1f * hash(x, y, 123));
  return {g * 0.95f, g, g * 0.9f, 1};
}

Texel burnt(float u, float v, int x, int y) {
  const float ash = fbm(u, v, 8, 8, 131);
  float g = 0.05f + 0.1f * ash;
  // About one texel in 200 glows; red takes the full ember, green a third and blue none, hence
  // orange.
  const float ember = hash(x, y, 132) > 0.995f ? 0.25f : 0;
  return {g + ember, g + ember * 0.35f, g * 0.9f, 0};
}

}  // namespace

std::vector<std::uint8_t> material_texels(int layer, int size) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Sampling at the centre keeps u and v strictly between 0 and 1, and tests near opposite
      // edges symmetrical.
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
      const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
      // Per-texel hashes are taken on the 256 grid whatever the size, so
      // that a smaller tile is the same pattern.
      const int hx = x * kMaterialTextureSize / size, hy = y * kMaterialTextureSize / size;
      Texel t{1, 1, 1, 1};
      switch (layer) {
        case static_cast<int>(Material::Asphalt):
          t = asphalt(u, v, hx, hy);
          break;
        case static_cast<int>(Material::Concrete):
          t = concrete(u, v, hx, hy);
          break;
        case static_cast<int>(Material::Grass):
          t = grass(u, v, hx, hy);
          break;
        case static_cast<int>(Material::Pavement):
          t = pavement(u, v, hx, hy);
          break;
        case static_cast<int>(Material::Facade):
          t = facade(u, v, hx, hy);
          break;
        case static_cast<int>(Material::Metal):
          t = metal(u, v, hx, hy);
          break;
        case static_cast<int>(Material::Paint):
          t = paint(u, v, hx, hy);
          break;
        case static_cast<int>(Material::Cloth):
          t = cloth(u, v, hx, hy);
          break;
        case static_cast<int>(Material::Wood):
          t = wood(u, v, hx, hy);
          break;
        case static_cast<int>(Material::Foliage):
          t = foliage(u, v, hx, hy);
          break;
        case static_cast<int>(Material::Burnt):
          t = burnt(u, v, hx, hy);
          break;
        // Door and roof are selected by numbers from kMaterialCount up, not by a Material value.
        case kMaterialCount:
          t = door(u, v, hx, hy);
          break;
        case kMaterialCount + 1:
          t = roof(u, v, hx, hy);
          break;
        default:
          break;  // plain and glow: white
      }
      // Patterns brighter than 1 are kept within the 8 bits: the shader
      // takes the texel times 1.25, so 0.8 stored is the base colour.
      std::uint8_t* p = out.data() + (static_cast<std::size_t>(y) * size + x) * 4;
      const float rgb[3] = {t.r, t.g, t.b};
      // 1 is stored as 204, and 1.25 or more as 255. The clamp comes before the cast, which would
      // otherwise wrap bright values to dark ones.
      for (int c = 0; c < 3; ++c)
        p[c] = static_cast<std::uint8_t>(std::lround(std::clamp(rgb[c] * 0.8f, 0.0f, 1.0f) * 255));
      // Alpha is a share of tint, not a brightness, so it is not scaled by 0.8.
      p[3] = static_cast<std::uint8_t>(std::lround(std::clamp(t.a, 0.0f, 1.0f) * 255));
    }
  return out;
}

}  // namespace engine
