// Costs of the engine core: per-frame dispatch, delayed calls against
// routines, scene loading, unloading and teardown, heap allocations in a
// steady frame, and saving the settings store.
//
// Build with the release preset and run build/release/bench/core_bench.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/data_file.h"
#include "platform/data/registry.h"
#include "platform/data/scene_loader.h"
#include "platform/data/settings_store.h"
#include "platform/time/routine.h"

#include "bench/allocation_counter.h"

namespace {

using namespace engine;

class Spinner : public Component {
 public:
  int ticks = 0;
  void on_update() override { ++ticks; }
  void Tick() { ++ticks; }
  static void describe(ClassBuilder<Spinner>& c) {
    c.field("ticks", &Spinner::ticks);
    c.op("Tick", &Spinner::Tick);
  }
};
ENGINE_REGISTER_COMPONENT_AS(Spinner, "BenchSpinner");

// The owner of delayed calls and routines: no per-frame callback, so that
// a frame's cost is the scheduler's alone.
class Sleeper : public Component {
 public:
  int ticks = 0;
  void Tick() { ++ticks; }
  static void describe(ClassBuilder<Sleeper>& c) { c.op("Tick", &Sleeper::Tick); }
};
ENGINE_REGISTER_COMPONENT_AS(Sleeper, "BenchSleeper");

std::filesystem::path bench_dir() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / "mission-game-bench";
    std::filesystem::create_directories(d / "scenes");
    return d;
  }();
  return dir;
}

Engine make_engine_quiet() {
  Log::set_echo(false);
  return Engine(Engine::Options{bench_dir(), {}});
}

// Cost of each unit of work, per component or per call.
benchmark::Counter per_item(benchmark::State& state, int items) {
  return benchmark::Counter(static_cast<double>(state.iterations()) * items,
                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The same trivial work through the engine's per-frame callbacks...
void BM_ComponentDispatch(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Log::set_echo(false);
  Engine e({bench_dir(), {}});
  for (int i = 0; i < count; ++i) e.create_object("s").add_component<Spinner>();
  e.step(0.02f);
  // Only the per-frame walk: the clock, the empty scheduler and the other
  // phases cost a constant that is measured by BM_SteadyFrame.
  e.clock().set_time_scale(0);
  for (auto _ : state) e.step(0.02f);
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["ns_per_component"] = per_item(state, count);
}
BENCHMARK(BM_ComponentDispatch)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// ...and as a plain loop over the same heap objects.
void BM_PlainLoop(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Log::set_echo(false);
  Engine e({bench_dir(), {}});
  std::vector<Spinner*> spinners;
  for (int i = 0; i < count; ++i) spinners.push_back(e.create_object("s").add_component<Spinner>());
  for (auto _ : state) {
    for (Spinner* s : spinners) s->Tick();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["ns_per_component"] = per_item(state, count);
}
BENCHMARK(BM_PlainLoop)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The floor under both: the same work on plain structs as large as a
// spinner's block, laid side by side, with no engine and no list of
// pointers. How its cost per item grows from 1k to 100k is what the caches
// and memory of the machine allow for objects of that size.
void BM_PackedCounters(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  struct alignas(16) Counter {
    int ticks = 0;
    char rest[sizeof(Spinner) - sizeof(int)] = {};
  };
  std::vector<Counter> counters(static_cast<std::size_t>(count));
  for (auto _ : state) {
    for (Counter& c : counters) ++c.ticks;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["ns_per_component"] = per_item(state, count);
  state.counters["bytes_per_component"] = sizeof(Counter);
}
BENCHMARK(BM_PackedCounters)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Delayed calls by name, as many as the argument, scheduled and run in one
// frame.
void BM_DelayedCalls(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Log::set_echo(false);
  Engine e({bench_dir(), {}});
  std::vector<Sleeper*> sleepers;
  for (int i = 0; i < count; ++i) sleepers.push_back(e.create_object("s").add_component<Sleeper>());
  e.step(0.02f);
  for (auto _ : state) {
    for (Sleeper* s : sleepers) s->invoke("Tick", 0.01f);
    e.scheduler().run_due();  // not due yet: scheduling only
    e.step(0.02f);            // all of them run
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["ns_per_call"] = per_item(state, count);
}
BENCHMARK(BM_DelayedCalls)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

Routine tick_forever(Spinner& s) {
  for (;;) {
    ++s.ticks;
    co_await wait_seconds(0.01);
  }
}

Routine sleep_forever(Sleeper& s) {
  for (;;) {
    ++s.ticks;
    co_await wait_seconds(0.01);
  }
}

// Routines, as many as the argument, resumed in one frame (each waits again).
void BM_RoutineResume(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Log::set_echo(false);
  Engine e({bench_dir(), {}});
  for (int i = 0; i < count; ++i) {
    auto* s = e.create_object("s").add_component<Sleeper>();
    s->start_routine(sleep_forever(*s));
  }
  e.step(0.02f);
  for (auto _ : state) e.step(0.02f);
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["ns_per_call"] = per_item(state, count);
}
BENCHMARK(BM_RoutineResume)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

std::string scene_of(int objects) {
  Json list = Json::array();
  for (int i = 0; i < objects; ++i) {
    list.push_back({{"name", "Object" + std::to_string(i)},
                    {"tag", "Enemy"},
                    {"layer", i % 32},
                    {"position", {i * 1.0, 0.5, -i * 2.0}},
                    {"rotation", {0, i % 360, 0}},
                    {"components", {{{"type", "BenchSpinner"}, {"ticks", i}}}},
                    {"children", {{{"name", "Child"}, {"active", i % 2 == 0}}}}});
  }
  return Json{{"objects", list}}.dump(1);
}

// The parse the loader makes of a scene file, on the text as read_file_text
// gives it (with room past its end, so that it is parsed where it lies).
void BM_SceneParse1000(benchmark::State& state) {
  std::string text = scene_of(1000);
  text.reserve(text.size() + kJsonPadding);
  for (auto _ : state)
    benchmark::DoNotOptimize(parse_json_document(text, "Big.json", kSceneFileLimits.max_depth));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_SceneParse1000)->Unit(benchmark::kMillisecond);

void BM_SceneLoad1000(benchmark::State& state) {
  std::ofstream(bench_dir() / "scenes" / "Big.json") << scene_of(1000);
  std::ofstream(bench_dir() / "scenes" / "build.json") << R"({"scenes": ["Big"]})";
  Engine e = make_engine_quiet();
  for (auto _ : state) {
    if (!e.load_scene_now("Big").empty()) state.SkipWithError("load failed");
  }
  state.SetItemsProcessed(state.iterations() * 2000);  // objects made per load
}
BENCHMARK(BM_SceneLoad1000)->Unit(benchmark::kMillisecond);

// A scene of `objects` plain objects (a name and a place, no components),
// written once per count.
std::string plain_scene(int objects) {
  const std::string name = "Plain" + std::to_string(objects);
  const auto file = bench_dir() / "scenes" / (name + ".json");
  if (!std::filesystem::exists(file)) {
    std::string text = R"({"objects": [)";
    for (int i = 0; i < objects; ++i) {
      if (i) text += ",";
      text += R"({"name": "Object)" + std::to_string(i) + R"(", "position": [)" +
              std::to_string(i) + ", 0, 0]}";
    }
    text += "]}";
    std::ofstream(file) << text;
  }
  return file.string();
}

std::string empty_scene() {
  const auto file = bench_dir() / "scenes" / "Empty.json";
  if (!std::filesystem::exists(file)) std::ofstream(file) << R"({"objects": []})";
  return file.string();
}

// Loads a scene of plain objects into an empty engine (file reading and
// parsing included).
void BM_LoadPlain(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string scene = plain_scene(count), empty = empty_scene();
  Engine e = make_engine_quiet();
  for (auto _ : state) {
    if (!e.load_scene_now(scene).empty()) state.SkipWithError("load failed");
    state.PauseTiming();
    if (!e.load_scene_now(empty).empty()) state.SkipWithError("unload failed");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["per_object"] = per_item(state, count);
}
BENCHMARK(BM_LoadPlain)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// `count` plain root objects, as a scene file of them would make (made
// directly, so that filling the engine again for each round stays cheap).
void fill_plain(Engine& e, int count) {
  for (int i = 0; i < count; ++i)
    e.create_object("Object" + std::to_string(i))
        .transform()
        .set_position(Vec3(static_cast<float>(i), 0, 0));
}

// Unloads a scene of plain objects (by loading an empty one); the objects
// are made outside the timing.
void BM_Unload(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string empty = empty_scene();
  Engine e = make_engine_quiet();
  for (auto _ : state) {
    state.PauseTiming();
    fill_plain(e, count);
    state.ResumeTiming();
    if (!e.load_scene_now(empty).empty()) state.SkipWithError("unload failed");
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["per_object"] = per_item(state, count);
}
BENCHMARK(BM_Unload)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// An engine holding plain objects goes away.
void BM_EngineTeardown(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto e = std::make_unique<Engine>(Engine::Options{bench_dir(), {}});
    Log::set_echo(false);
    fill_plain(*e, count);
    state.ResumeTiming();
    e.reset();
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["per_object"] = per_item(state, count);
}
BENCHMARK(BM_EngineTeardown)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A frame that makes nothing new must not touch the heap.
void BM_SteadyFrameAllocations(benchmark::State& state) {
  Log::set_echo(false);
  Engine e({bench_dir(), {}});
  for (int i = 0; i < 1000; ++i) {
    auto* s = e.create_object("s").add_component<Spinner>();
    if (i % 2) s->start_routine(tick_forever(*s));
  }
  e.run_frames(10, 0.02f);  // let every list and queue reach its size
  std::size_t allocations = 0, frames = 0;
  for (auto _ : state) {
    const std::size_t before = g_allocations.load();
    e.step(0.02f);
    allocations += g_allocations.load() - before;
    ++frames;
  }
  state.counters["allocations_per_frame"] =
      static_cast<double>(allocations) / static_cast<double>(std::max<std::size_t>(frames, 1));
}
BENCHMARK(BM_SteadyFrameAllocations)->Unit(benchmark::kMicrosecond);

// A save writes every key; its cost must grow with the number of keys, not
// with its square. Each save includes its fsyncs.
void BM_SettingsSaveKeys(benchmark::State& state) {
  Log::set_echo(false);
  const auto folder = bench_dir() / "store";
  std::filesystem::remove_all(folder);
  SettingsStore store(folder);
  const auto keys = static_cast<int>(state.range(0));
  int round = 0;
  for (auto _ : state) {
    ++round;
    for (int i = 0; i < keys; ++i) store.set("LevelLocked" + std::to_string(i), i + round);
    if (!store.save()) state.SkipWithError("save failed");
  }
  state.SetItemsProcessed(state.iterations() * keys);
  state.SetComplexityN(keys);
}
BENCHMARK(BM_SettingsSaveKeys)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
