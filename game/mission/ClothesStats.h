#pragma once
// The outfit a character model of the outfit screen wears: entry i says
// whether piece i is worn, and becomes stored "Clothes"+i when the outfit is
// confirmed. Holds at least seven entries.

#include <vector>

#include "platform/core/component.h"
#include "platform/data/registry.h"

class ClothesStats : public engine::Component {
 public:
  std::vector<bool> clothes;

  static void describe(engine::ClassBuilder<ClothesStats>& c) {
    c.field("clothes", &ClothesStats::clothes);
  }
};
