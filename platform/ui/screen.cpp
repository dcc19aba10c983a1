#include "platform/ui/screen.h"

#include "platform/core/engine.h"

namespace engine {

Screen& Screen::get() {
  return Engine::current().service<Screen>();
}

}  // namespace engine
