#pragma once
// Runs a script through a fresh runner and reads its printed lines back, one
// JSON value each. Returns the runner's error, empty on success.

#include <sstream>
#include <string>
#include <vector>

#include "app/runner/scenario_runner.h"

namespace app::testing {

inline std::string run_and_read(const RunnerOptions& options, const engine::Json& script,
                                std::vector<engine::Json>& lines) {
  std::ostringstream out;
  ScenarioRunner runner(options, out);
  const std::string error = runner.run(script);
  lines.clear();
  std::istringstream in(out.str());
  for (std::string l; std::getline(in, l);) lines.push_back(engine::Json::parse(l));
  return error;
}

}  // namespace app::testing
