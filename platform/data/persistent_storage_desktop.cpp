/*
 * Keeps no state and does no work: storage is ready from the start.
 */
#include "platform/data/persistent_storage.h"

namespace engine {

void begin_storage(const std::filesystem::path&) {}
bool storage_ready() {
  return true;
}
bool storage_held_elsewhere() {
  return false;
}
void storage_saved(const std::filesystem::path&) {}

}  // namespace engine
