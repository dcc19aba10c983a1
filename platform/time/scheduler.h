#pragma once
// Delayed calls by name and routines, on the game clock.
//
// Everything that falls due in a frame runs in that frame's delayed-call
// phase, in the order the times fall due (ties in the order they were
// scheduled). Work scheduled while the phase runs waits for a later frame,
// even with a delay of 0, so a routine can never spin inside one frame.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/registry_types.h"
#include "platform/time/routine.h"

namespace engine {

class Clock;
class Component;
struct Operation;

class Scheduler {
 public:
  explicit Scheduler(const Clock& clock);
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Runs `op` on `owner` after `delay` seconds of scaled time, unless the
  // owner is removed first.
  void schedule_call(Component& owner, const Operation& op, Arg arg, double delay);
  void cancel_calls(Handle owner, std::string_view name);  // empty name: all
  bool has_call(Handle owner, std::string_view name) const;
  std::size_t pending_call_count() const;

  // Asks for an object's removal after `delay` seconds of scaled time.
  void schedule_removal(Handle object, double delay);
  void set_removal_handler(std::function<void(Handle)> handler) { remove_ = std::move(handler); }

  void start(Component& owner, Routine routine);
  void stop_routines(Component& owner);
  std::size_t live_routine_count() const { return live_routines_; }

  // The frame's delayed-call phase.
  void run_due();

  // Used by the wait awaiters.
  void wait(std::uint32_t slot, WaitAwaiter& how);

 private:
  enum class Kind : std::uint8_t { Call, Removal, Routine };
  struct Timed {
    double due;
    std::uint64_t seq;
    Kind kind;
    Handle target;             // the component, or the object to remove
    std::uint32_t slot;        // routine slot
    std::uint32_t generation;  // routine slot generation
    const Operation* op;
    Arg arg;
    bool cancelled;
  };
  struct RoutineSlot {
    Routine::Handle handle;
    Handle owner;
    std::uint32_t generation = 1;
    WaitKind wait_kind = WaitKind::NextFrame;
    std::uint64_t wait_frame = 0;
    double real_due = 0;
    std::function<bool()> condition;
    bool untimed_wait = false;    // waiting on real time, a condition or the next frame
    bool running = false;         // being resumed now (maybe below another routine)
    bool stop_requested = false;  // stopped from inside itself; freed when it suspends
  };
  static bool later(const Timed& a, const Timed& b) {
    return a.due != b.due ? a.due > b.due : a.seq > b.seq;
  }
  void push(Timed t);
  void resume(std::uint32_t slot, std::uint32_t generation);
  void free_slot(std::uint32_t slot);

  const Clock& clock_;
  std::vector<Timed> heap_;   // min-heap on (due, seq)
  std::vector<Timed> ready_;  // what this frame's phase runs
  std::vector<RoutineSlot> slots_;
  std::vector<std::uint32_t> free_slots_;
  std::vector<std::uint32_t> untimed_;  // slots with an untimed wait
  std::uint64_t seq_ = 0;
  std::size_t live_routines_ = 0;
  bool running_ = false;
  std::function<void(Handle)> remove_;
};

}  // namespace engine
