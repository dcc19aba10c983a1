// Any text: parsed in place and into an owned value, the two must agree, and
// what the owned value prints must read back as the same value. A refused
// text must come with a reason.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/data/json_document.h"

namespace {

// Walks every value, so that each reader runs on whatever the parser made.
std::size_t walk(engine::JsonView v) {
  std::size_t n = 1;
  if (v.is_object()) {
    for (auto it = v.begin(); it != v.end(); ++it) {
      n += it.key().size();
      n += walk(it.value());
    }
  } else if (v.is_array()) {
    for (const engine::JsonView e : v) n += walk(e);
  } else if (v.is_string()) {
    n += v.string_view().size();
  } else if (v.is_number()) {
    n += static_cast<std::size_t>(v.get<double>() != 0);
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::quiet();
  const std::string text(reinterpret_cast<const char*>(data), size);
  engine::JsonDocument doc;
  std::string error;
  if (!doc.parse(text, 64, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  walk(doc.root());
  const engine::Json owned = doc.root().to_json();
  for (const int indent : {-1, 1}) {
    const engine::Json again = engine::Json::parse(owned.dump(indent), 64);
    if (!(again == owned)) std::abort();
  }
  return 0;
}
