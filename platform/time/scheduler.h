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
  enum class Kind : std::uint8_t { Call, Removal };
  // A delayed call or removal, resolved when it was scheduled.
  struct Timed {
    double due;
    std::uint64_t seq;
    Kind kind;
    Handle target;  // the component, or the object to remove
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
    bool untimed_wait = false;  // waiting on real time, a condition or the next frame
    // The owner's routines form a list through their slots, so stopping
    // them does not scan every routine of the game.
    std::uint32_t owner_next = 0;
    std::uint32_t owner_prev = 0;
    bool running = false;         // being resumed now (maybe below another routine)
    bool stop_requested = false;  // stopped from inside itself; freed when it suspends
  };
  // What the calendar orders: small plain records. A call's or removal's
  // details (the argument among them) stay in the payload pool, so sorting
  // never moves a string or a variant; a routine needs only its slot.
  struct Entry {
    double due;
    std::uint64_t seq;
    std::uint32_t ref;         // payload index, or routine slot
    std::uint32_t generation;  // routine slot generation; 0 for a payload
  };
  // Due times fall into buckets 1/kTicksPerSecond wide; the wheel holds the
  // kBuckets ticks from cursor_ on, each bucket a list in the order entries
  // came (sorted by due time and sequence when it runs). Later entries wait
  // in a min-heap until the wheel reaches them.
  static constexpr double kTicksPerSecond = 64;
  static constexpr std::int64_t kBuckets = 1024;
  struct Later {  // a type, not a function pointer, so the heap code inlines it
    bool operator()(const Entry& a, const Entry& b) const {
      return a.due != b.due ? a.due > b.due : a.seq > b.seq;
    }
  };
  struct Node {
    Entry entry;
    std::uint32_t next;  // node index, 0 for none
  };
  struct Bucket {
    std::uint32_t head = 0, tail = 0;  // node indices, 0 for none
  };
  static std::int64_t tick_of(double due);
  void push_entry(const Entry& e);
  void take_bucket(std::int64_t tick, double limit);
  void take_from_overflow();
  void push(Timed t);
  std::uint32_t add_payload(Timed t);
  Entry routine_entry(double due, std::uint32_t slot);
  void resume(std::uint32_t slot, std::uint32_t generation);
  void free_slot(std::uint32_t slot);

  const Clock& clock_;
  std::vector<Bucket> wheel_;     // kBuckets buckets, by tick modulo kBuckets
  std::vector<Node> nodes_;       // node 0 is never used
  std::uint32_t free_nodes_ = 0;  // list of unused nodes through `next`
  std::int64_t cursor_ = 0;       // first tick the wheel holds
  std::size_t wheel_count_ = 0;   // entries in the wheel
  std::vector<Entry> overflow_;   // min-heap on (due, seq), beyond the wheel
  std::vector<Timed> payloads_;   // what call and removal entries refer to
  std::vector<bool> payload_used_;
  std::vector<std::uint32_t> free_payloads_;
  std::vector<Entry> ready_;  // what this frame's phase runs, in due order
  std::vector<RoutineSlot> slots_;
  std::vector<std::uint32_t> free_slots_;
  std::vector<std::uint32_t> untimed_;  // slots with an untimed wait
  std::uint64_t seq_ = 0;
  std::size_t live_routines_ = 0;
  bool running_ = false;
  std::function<void(Handle)> remove_;
};

}  // namespace engine
