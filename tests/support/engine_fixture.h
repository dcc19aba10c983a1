#pragma once
// A small engine for tests: its own asset folder in a temporary directory
// (scene and template files are written by the test), the log kept quiet but
// captured, and helpers to step frames.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace engine::testing {

// A fresh temporary folder, removed with its contents at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path write(const std::string& relative, const std::string& text) const;

 private:
  std::filesystem::path path_;
};

class EngineTest : public ::testing::Test {
 protected:
  EngineTest();
  ~EngineTest() override;

  // Writes assets/scenes/<name>.json (and adds it to the build list).
  void write_scene(const std::string& name, const std::string& json);
  void write_template(const std::string& name, const std::string& json);
  // (Re)creates the engine; needed after changing the build list.
  Engine& make_engine();
  Engine& engine() { return *engine_; }
  void frames(int n, float dt = 0.02f) { engine_->run_frames(n, dt); }

  TempDir dir_;
  std::vector<std::string> build_;
  std::unique_ptr<Engine> engine_;
  LogCapture log_;
};

}  // namespace engine::testing
