#pragma once
// The loss panel says why the level was lost: killed (health ran out) or
// the time ran out. It sits on the panel's cause text and fills it while
// the panel shows.

#include <string>

#include "platform/core/component.h"
#include "platform/data/registry.h"

namespace engine {
class Text;
}

class LossCause : public engine::Component {
 public:
  engine::Ref<engine::Text> text;
  std::string killedText = "你阵亡了";
  std::string timeText = "时间到了";

  void on_update() override;

  static void describe(engine::ClassBuilder<LossCause>& c);
};
