/*
 * Gives each test a temporary asset folder and an engine that reads from it. A newly named scene
 * is also added to build.json, and a running engine reloads that list.
 */
#include "tests/support/engine_fixture.h"

#include <fstream>
#include <random>

#include "platform/data/field_codec.h"

namespace engine::testing {

TempDir::TempDir() {
  std::random_device rd;
  path_ = std::filesystem::temp_directory_path() /
          ("mission-game-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::write(const std::string& relative, const std::string& text) const {
  const auto file = path_ / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

EngineTest::EngineTest() {
  Log::set_echo(false);
  make_engine();
}

EngineTest::~EngineTest() {
  // The engine goes first, while log_ still exists and echo is off.
  engine_.reset();
  Log::set_echo(true);
}

void EngineTest::write_scene(const std::string& name, const std::string& json) {
  dir_.write("scenes/" + name + ".json", json);
  // Rewriting a scene under the same name keeps a single entry.
  if (std::find(build_.begin(), build_.end(), name) == build_.end()) {
    build_.push_back(name);
    dir_.write("scenes/build.json", Json{{"scenes", build_}}.dump());
    if (engine_) engine_->reload_build_list();
  }
}

void EngineTest::write_template(const std::string& name, const std::string& json) {
  dir_.write("templates/" + name + ".json", json);
}

Engine& EngineTest::make_engine() {
  // Destroys the old engine before the new one is built; references from engine() die with it.
  engine_.reset();
  engine_ = std::make_unique<Engine>(Engine::Options{dir_.path(), dir_.path() / "data"});
  return *engine_;
}

}  // namespace engine::testing
