#pragma once
// Delayed calls by name and routines, on the game clock.
//
// Everything that falls due in a frame runs in that frame's delayed-call
// phase, in the order the times fall due. Of things due at the same time,
// removals come first, then calls and routines in the order they were
// scheduled: a call due together with an object's removal finds the object
// gone (its removal pending, see GameObject), whichever was asked for first.
// Work scheduled while the phase runs waits for a later frame, even with a
// delay of 0, so a routine can never spin inside one frame.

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
  void schedule_call(Component& owner, const Operation& op, Arg&& arg, double delay);
  void schedule_call(Component& owner, const Operation& op, double delay);  // no argument
  void cancel_calls(Handle owner, std::string_view name);                   // empty name: all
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
  void wait_seconds(std::uint32_t slot, double seconds);

 private:
  enum class Kind : std::uint8_t { Call, Removal, Resume };
  // One timed thing, everything it needs resolved when it was scheduled:
  // the operation (not its name), the component's or object's handle, or a
  // routine's slot and generation. An argument other than none waits in
  // args_, so that the record stays small (32 bytes) and plainly copyable.
  // Entries of equal due time keep the order they were scheduled in by
  // their place in the lists: a bucket's list is in the order they came.
  struct Entry {
    double due;
    Handle target;  // Call: the component; Removal: the object; Resume: {slot, generation}
    const Operation* op;
    std::uint32_t arg;  // 1 + index into args_, 0 for none
    Kind kind;
    bool cancelled;
  };
  static_assert(sizeof(Entry) <= 32, "two entries to a cache line");
  // Beyond the wheel, the order of scheduling is kept by a number.
  struct Waiting {
    Entry e;
    std::uint64_t seq;
  };
  // Removals go before the rest at one due time.
  static int rank(Kind k) { return k == Kind::Removal ? 0 : 1; }
  struct Later {  // a type, not a function pointer, so that heap moves inline it
    bool operator()(const Waiting& a, const Waiting& b) const {
      if (a.e.due != b.e.due) return a.e.due > b.e.due;
      if (rank(a.e.kind) != rank(b.e.kind)) return rank(a.e.kind) > rank(b.e.kind);
      return a.seq > b.seq;
    }
  };
  // A bucket taken out of order, sorted by due time and then by its place.
  struct Sorting {
    Entry e;
    std::uint32_t place;
  };
  // What a routine's resumption reads: small, so that resuming many routines
  // runs through little memory. The rest of a slot is in RoutineInfo.
  struct RoutineSlot {
    Routine::Handle handle;
    std::uint32_t generation = 1;
    bool running = false;         // being resumed now (maybe below another routine)
    bool stop_requested = false;  // stopped from inside itself; freed when it suspends
    bool untimed_wait = false;    // waiting on real time, a condition or the next frame
  };
  struct RoutineInfo {
    Handle owner;
    WaitKind wait_kind = WaitKind::NextFrame;  // of an untimed wait
    std::uint64_t wait_frame = 0;
    double real_due = 0;
    std::function<bool()> condition;
    // The owner's routines form a list through their slots, so stopping
    // them does not scan every routine of the game.
    std::uint32_t owner_next = 0;
    std::uint32_t owner_prev = 0;
  };
  struct Untimed {
    std::uint32_t slot, generation;  // dropped when the slot has moved on
  };
  // Due times fall into buckets 1/kTicksPerSecond wide; the wheel holds the
  // kBuckets ticks from cursor_ on, each bucket a list of entries in the
  // order they came (sorted by due time and place, when one came out of
  // order, as it is taken). Later entries wait in a min-heap until the wheel
  // reaches them. Narrow buckets, so that the bucket of the present moment (due in part)
  // seldom holds much; 8 s of wheel, which most waits of a level fall in.
  static constexpr double kTicksPerSecond = 256;
  static constexpr std::int64_t kBuckets = 2048;
  // A bucket is a list of chunks of entries side by side, from one pool
  // shared by all buckets: pushing and taking walk memory in order, and the
  // memory held follows the number of entries waiting, not the number of
  // buckets ever used.
  static constexpr std::uint32_t kChunkEntries = 32;
  struct Chunk {
    Entry entries[kChunkEntries];
    std::uint32_t count = 0;
    std::uint32_t next = 0;  // chunk index, 0 for none
  };
  // A list of chunks: a bucket of the wheel, or the run of this frame.
  // Pushing reads only the bucket, not its last chunk.
  struct Bucket {
    double last_due = 0;               // of the entry pushed last (wheel buckets)
    std::uint32_t head = 0, tail = 0;  // chunk indices, 0 for none
    std::uint32_t count = 0;           // entries in the list
    std::uint32_t tail_count = 0;      // entries in the tail chunk
    // An entry came in that runs before one pushed earlier: due sooner, or a
    // removal due at the same time as a call or routine.
    bool unsorted = false;
    bool last_removal = false;  // the entry pushed last is a removal
  };
  static std::int64_t tick_of(double due);
  double due_after(double delay) const;  // now plus the delay, never in the past
  Entry& append(Bucket& list);           // a new last entry of `list`, to fill in
  Chunk& new_tail(Bucket& list);
  void free_list(Bucket& list);
  void push_entry(double due, Handle target, const Operation* op, std::uint32_t arg, Kind kind,
                  bool cancelled);
  void push_entry(const Entry& e);
  void take_bucket(std::int64_t tick, double limit);
  void take_sorted(Bucket taken, double limit);
  void take_from_overflow();
  void push(double delay, Kind kind, Handle target, const Operation* op, Arg* arg);
  void run_entry(const Entry& e);
  static constexpr int kReadAhead = 8;
  void prefetch_target(const Entry& e) const;
  void push_routine(double due, std::uint32_t slot);
  void resume(std::uint32_t slot, std::uint32_t generation);
  void free_slot(std::uint32_t slot);
  // Every pending call (not yet run) goes through `f`, which may cancel it.
  template <class Self, class F>
  static void each_pending(Self& self, F f);

  const Clock& clock_;
  std::vector<Bucket> wheel_;      // kBuckets buckets, by tick modulo kBuckets
  std::vector<Chunk> chunks_;      // chunk 0 is never used
  std::uint32_t free_chunks_ = 0;  // list of unused chunks through `next`
  std::int64_t cursor_ = 0;        // first tick the wheel holds
  // The bucket of the last due time pushed, while the cursor stays.
  double same_due_ = 0;
  Bucket* same_bucket_ = nullptr;
  void move_cursor(std::int64_t to) {
    cursor_ = to;
    same_bucket_ = nullptr;
  }
  std::size_t wheel_count_ = 0;    // entries in the wheel
  std::vector<Waiting> overflow_;  // min-heap on (due, seq), beyond the wheel
  std::vector<Arg> args_;          // arguments of pending calls
  std::vector<std::uint32_t> free_args_;
  // What this frame's phase runs, in due order: the due buckets' chunks
  // linked one after another and run where they lie.
  Bucket run_;
  std::uint32_t run_chunk_ = 0;  // while running: the chunk of the entry running
  std::uint32_t run_next_ = 0;   // and the index in it of the first not started
  std::vector<Sorting> sorting_;
  std::vector<RoutineSlot> slots_;
  std::vector<RoutineInfo> info_;  // beside slots_, by the same index
  std::vector<std::uint32_t> free_slots_;
  std::vector<Untimed> untimed_;  // slots with an untimed wait (and stale ones)
  std::uint64_t seq_ = 0;         // of entries beyond the wheel
  std::size_t live_routines_ = 0;
  bool running_ = false;
  std::function<void(Handle)> remove_;
};

}  // namespace engine
