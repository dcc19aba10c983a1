#pragma once
// The arrow that points the player at the mission's current objective. Each
// frame it takes the live mission controller's current objective as its
// target and turns its forward axis toward it (world up as up). Once the
// mission is over it stops and keeps its last direction. A scene value of
// `target` is replaced on the first frame.

#include "platform/core/component.h"
#include "platform/data/registry.h"

class ArrowLookAt : public engine::Component {
 public:
  static void describe(engine::ClassBuilder<ArrowLookAt>& c);

  void on_update() override;

  engine::Ref<engine::GameObject> target;
};
