#include "platform/time/scheduler.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/data/registry.h"
#include "platform/time/clock.h"

namespace engine {

namespace {
// Times are kept in double; this absorbs the rounding of summed frame
// lengths so that a wait of 0.1 s ends on the frame at 0.1 s, not one later.
constexpr double kDueTolerance = 1e-7;
}  // namespace

void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::error(std::string("a routine stopped on an error: ") + e.what());
  } catch (...) {
    Log::error("a routine stopped on an unknown error");
  }
}

Scheduler::Scheduler(const Clock& clock) : clock_(clock), wheel_(kBuckets), chunks_(1) {
  slots_.resize(1);  // slot 0 is never used
  info_.resize(1);
}

Scheduler::~Scheduler() {
  for (RoutineSlot& s : slots_)
    if (s.handle) s.handle.destroy();
}

std::int64_t Scheduler::tick_of(double due) {
  // Rounded down without a library call: this runs for every entry.
  const double t = due * kTicksPerSecond;
  const auto i = static_cast<std::int64_t>(t);
  return i - (t < static_cast<double>(i) ? 1 : 0);
}

Scheduler::Chunk& Scheduler::new_tail(Bucket& list) {
  std::uint32_t c = free_chunks_;
  if (c) {
    free_chunks_ = chunks_[c].next;
  } else {
    c = static_cast<std::uint32_t>(chunks_.size());
    chunks_.emplace_back();
  }
  chunks_[c].count = 0;
  chunks_[c].next = 0;
  if (list.tail)
    chunks_[list.tail].next = c;
  else
    list.head = c;
  list.tail = c;
  list.tail_count = 0;
  return chunks_[c];
}

[[gnu::always_inline]] inline Scheduler::Entry& Scheduler::append(Bucket& list) {
  Chunk& tail =
      !list.tail || list.tail_count == kChunkEntries ? new_tail(list) : chunks_[list.tail];
  const std::uint32_t i = list.tail_count++;
  tail.count = list.tail_count;  // only written here, so that pushing reads no chunk
  ++list.count;
  return tail.entries[i];
}

double Scheduler::due_after(double delay) const {
  return clock_.time() + std::max(delay, 0.0);
}

void Scheduler::free_list(Bucket& list) {
  // The chunks keep their contents; append resets a chunk when it takes it.
  if (list.tail) {
    chunks_[list.tail].next = free_chunks_;
    free_chunks_ = list.head;
  }
  list = Bucket{};
}

[[gnu::always_inline]] inline void Scheduler::push_entry(double due, Handle target,
                                                         const Operation* op, std::uint32_t arg,
                                                         Kind kind, bool cancelled) {
  // Many entries in a row share their due time (the same delay asked for
  // in one frame): they go where the last one went, without working the
  // bucket out again.
  if (due != same_due_ || !same_bucket_) [[unlikely]] {
    // A time already behind the wheel (a delay of 0 after the cursor moved
    // on) sorts into the first bucket by its own due time.
    const std::int64_t tick = std::max(tick_of(due), cursor_);
    if (tick - cursor_ >= kBuckets) {
      overflow_.push_back(Waiting{Entry{due, target, op, arg, kind, cancelled}, seq_++});
      std::push_heap(overflow_.begin(), overflow_.end(), Later{});
      return;
    }
    same_due_ = due;
    same_bucket_ = &wheel_[static_cast<std::size_t>(tick % kBuckets)];
  }
  Bucket& b = *same_bucket_;
  // Sortedness is kept track of here, so that taking the bucket need not
  // read it twice.
  const bool removal = kind == Kind::Removal;
  if (b.count && (due < b.last_due || (due == b.last_due && removal && !b.last_removal)))
    b.unsorted = true;
  b.last_due = due;
  b.last_removal = removal;
  // Written in place, field by field: the entry is never copied whole.
  Entry& e = append(b);
  e.due = due;
  e.target = target;
  e.op = op;
  e.arg = arg;
  e.kind = kind;
  e.cancelled = cancelled;
  ++wheel_count_;
}

void Scheduler::push_entry(const Entry& e) {
  push_entry(e.due, e.target, e.op, e.arg, e.kind, e.cancelled);
}

void Scheduler::push(double delay, Kind kind, Handle target, const Operation* op, Arg* arg) {
  std::uint32_t arg_ref = 0;
  if (arg && !std::holds_alternative<std::monostate>(*arg)) {
    if (!free_args_.empty()) {
      arg_ref = free_args_.back();
      free_args_.pop_back();
      args_[arg_ref - 1] = std::move(*arg);
    } else {
      args_.push_back(std::move(*arg));
      arg_ref = static_cast<std::uint32_t>(args_.size());
    }
  }
  push_entry(due_after(delay), target, op, arg_ref, kind, false);
}

void Scheduler::push_routine(double due, std::uint32_t slot) {
  push_entry(due, Handle{slot, slots_[slot].generation}, nullptr, 0, Kind::Resume, false);
}

void Scheduler::schedule_call(Component& owner, const Operation& op, Arg&& arg, double delay) {
  push(delay, Kind::Call, owner.handle(), &op, &arg);
}

void Scheduler::schedule_call(Component& owner, const Operation& op, double delay) {
  push_entry(due_after(delay), owner.handle(), &op, 0, Kind::Call, false);
}

void Scheduler::schedule_removal(Handle object, double delay) {
  push(delay, Kind::Removal, object, nullptr, nullptr);
}

void Scheduler::take_from_overflow() {
  while (!overflow_.empty() && tick_of(overflow_.front().e.due) - cursor_ < kBuckets) {
    std::pop_heap(overflow_.begin(), overflow_.end(), Later{});
    const Entry e = overflow_.back().e;
    overflow_.pop_back();
    push_entry(e);
  }
}

void Scheduler::take_bucket(std::int64_t tick, double limit) {
  Bucket& b = wheel_[static_cast<std::size_t>(tick % kBuckets)];
  if (!b.head) return;
  // The limit's bucket in order and with nothing due yet stays as it is.
  if (!b.unsorted && chunks_[b.head].entries[0].due > limit) return;
  const Bucket taken = b;
  b = Bucket{};
  wheel_count_ -= taken.count;
  // Entries mostly arrive in order (the same delay from the same moment)
  // and are all due, so the bucket's chunks join the run as they are.
  if (taken.unsorted || taken.last_due > limit) {
    take_sorted(taken, limit);
    return;
  }
  if (run_.tail)
    chunks_[run_.tail].next = taken.head;
  else
    run_.head = taken.head;
  run_.tail = taken.tail;
  run_.tail_count = taken.tail_count;
  run_.count += taken.count;
}

void Scheduler::take_sorted(Bucket taken, double limit) {
  sorting_.clear();
  std::uint32_t place = 0;
  for (std::uint32_t c = taken.head; c; c = chunks_[c].next)
    for (std::uint32_t i = 0; i < chunks_[c].count; ++i)
      sorting_.push_back(Sorting{chunks_[c].entries[i], place++});
  // Read before the list is given back, which clears it.
  const bool unsorted = taken.unsorted;
  free_list(taken);
  if (unsorted)
    std::sort(sorting_.begin(), sorting_.end(), [](const Sorting& a, const Sorting& b) {
      if (a.e.due != b.e.due) return a.e.due < b.e.due;
      if (rank(a.e.kind) != rank(b.e.kind)) return rank(a.e.kind) < rank(b.e.kind);
      return a.place < b.place;
    });
  // What is due joins the run; the rest goes back, in order.
  for (const Sorting& s : sorting_) {
    if (s.e.due <= limit)
      append(run_) = s.e;
    else
      push_entry(s.e);
  }
}

template <class Self, class F>
void Scheduler::each_pending(Self& self, F f) {
  auto visit = [&](auto& e) {
    if (e.kind == Kind::Call && !e.cancelled) f(e);
  };
  for (const Bucket& b : self.wheel_)
    for (std::uint32_t c = b.head; c; c = self.chunks_[c].next)
      for (std::uint32_t i = 0; i < self.chunks_[c].count; ++i) visit(self.chunks_[c].entries[i]);
  for (auto& w : self.overflow_) visit(w.e);
  // While the phase runs, the entries it has not started yet.
  if (self.running_) {
    std::uint32_t c = self.run_chunk_ ? self.run_chunk_ : self.run_.head;
    std::uint32_t i = self.run_chunk_ ? self.run_next_ : 0;
    for (; c; c = self.chunks_[c].next, i = 0)
      for (; i < self.chunks_[c].count; ++i) visit(self.chunks_[c].entries[i]);
  }
}

void Scheduler::cancel_calls(Handle owner, std::string_view name) {
  each_pending(*this, [&](Entry& e) {
    if (e.target == owner && (name.empty() || e.op->name == name)) e.cancelled = true;
  });
}

bool Scheduler::has_call(Handle owner, std::string_view name) const {
  bool found = false;
  each_pending(*this, [&](const Entry& e) {
    found = found || (e.target == owner && (name.empty() || e.op->name == name));
  });
  return found;
}

std::size_t Scheduler::pending_call_count() const {
  std::size_t n = 0;
  each_pending(*this, [&](const Entry&) { ++n; });
  return n;
}

void Scheduler::start(Component& owner, Routine routine) {
  Routine::Handle h = routine.release();
  if (!h) return;
  std::uint32_t slot;
  if (!free_slots_.empty()) {
    slot = free_slots_.back();
    free_slots_.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
    info_.emplace_back();
  }
  slots_[slot].handle = h;
  RoutineInfo& info = info_[slot];
  info.owner = owner.handle();
  info.owner_prev = 0;
  info.owner_next = owner.first_routine_;
  if (owner.first_routine_) info_[owner.first_routine_].owner_prev = slot;
  owner.first_routine_ = slot;
  h.promise().scheduler = this;
  h.promise().slot = slot;
  ++live_routines_;
  resume(slot, slots_[slot].generation);
}

void Scheduler::free_slot(std::uint32_t slot) {
  RoutineSlot& s = slots_[slot];
  RoutineInfo& info = info_[slot];
  if (auto* owner = static_cast<Component*>(HandleTable::instance().get(info.owner))) {
    if (info.owner_prev) {
      info_[info.owner_prev].owner_next = info.owner_next;
    } else if (owner->first_routine_ == slot) {
      owner->first_routine_ = info.owner_next;
    }
    if (info.owner_next) info_[info.owner_next].owner_prev = info.owner_prev;
  }
  info.owner_next = info.owner_prev = 0;
  s.handle.destroy();
  s.handle = {};
  info.owner = {};
  info.condition = nullptr;
  // An untimed wait's entry is dropped when the run next looks at it: the
  // generation below no longer matches.
  s.untimed_wait = false;
  s.stop_requested = false;
  if (++s.generation == 0) s.generation = 1;
  free_slots_.push_back(slot);
  --live_routines_;
}

void Scheduler::resume(std::uint32_t slot, std::uint32_t generation) {
  RoutineSlot* s = &slots_[slot];
  if (s->generation != generation || !s->handle) return;
  const Routine::Handle h = s->handle;
  s->running = true;
  h.resume();
  // The routine may have started others (growing the slots) or stopped some.
  s = &slots_[slot];
  s->running = false;
  if (s->generation == generation && (h.done() || s->stop_requested)) free_slot(slot);
}

void Scheduler::wait_seconds(std::uint32_t slot, double seconds) {
  push_routine(due_after(seconds), slot);
}

void SecondsWait::await_suspend(Routine::Handle h) const {
  h.promise().scheduler->wait_seconds(h.promise().slot, seconds);
}

void Scheduler::wait(std::uint32_t slot, WaitAwaiter& how) {
  RoutineInfo& info = info_[slot];
  info.wait_kind = how.kind;
  switch (how.kind) {
    case WaitKind::RealSeconds:
      info.real_due = clock_.real_time() + std::max(how.seconds, 0.0);
      break;
    case WaitKind::Condition:
      info.condition = std::move(how.condition);
      break;
    case WaitKind::NextFrame:
      break;
  }
  info.wait_frame = clock_.frame_count();
  slots_[slot].untimed_wait = true;
  untimed_.push_back(Untimed{slot, slots_[slot].generation});
}

void WaitAwaiter::await_suspend(Routine::Handle h) {
  h.promise().scheduler->wait(h.promise().slot, *this);
}

void Scheduler::stop_routines(Component& owner) {
  for (std::uint32_t i = owner.first_routine_; i != 0;) {
    const std::uint32_t next = info_[i].owner_next;
    assert(info_[i].owner == owner.handle());
    // A routine cannot be destroyed while it runs; it goes when it next waits.
    if (slots_[i].running) {
      slots_[i].stop_requested = true;
    } else if (!slots_[i].stop_requested) {
      free_slot(i);
    }
    i = next;
  }
  // Timed entries and untimed waits of freed slots are dropped when they
  // come up (their generation no longer matches).
}

[[gnu::always_inline]] inline void Scheduler::run_entry(const Entry& e) {
  switch (e.kind) {
    case Kind::Resume:
      resume(e.target.index, e.target.generation);
      return;
    case Kind::Call: {
      auto* c =
          e.cancelled ? nullptr : static_cast<Component*>(HandleTable::instance().get(e.target));
      if (!e.arg) {
        if (c) e.op->call(*c);
        return;
      }
      // The argument leaves its place first: the call may schedule more
      // (reusing the place) or cancel calls still waiting in this run.
      const Arg arg = std::move(args_[e.arg - 1]);
      free_args_.push_back(e.arg);
      if (c) e.op->call(*c, arg);
      return;
    }
    case Kind::Removal:
      if (!e.cancelled && remove_) remove_(e.target);
      return;
  }
}

[[gnu::always_inline]] inline void Scheduler::prefetch_target(const Entry& e) const {
  // Only a hint: a target gone meanwhile is read as nothing when it runs.
  const void* at = nullptr;
  if (e.kind == Kind::Resume) {
    if (e.target.index < slots_.size()) at = slots_[e.target.index].handle.address();
  } else if (e.kind == Kind::Call) {
    at = HandleTable::instance().peek(e.target.index);
  }
  __builtin_prefetch(at);
}

void Scheduler::run_due() {
  assert(!running_);
  // Conditions checked below may cancel calls already taken for this run.
  running_ = true;
  run_chunk_ = 0;
  const double now = clock_.time();
  const double real_now = clock_.real_time();
  const std::uint64_t frame = clock_.frame_count();
  const double limit = now + kDueTolerance;
  // Buckets wholly before the limit's tick are due in full; the limit's own
  // bucket in part. Stretches of empty wheel are skipped in one move.
  const std::int64_t last = tick_of(limit);
  while (cursor_ < last) {
    if (wheel_count_ == 0) {
      const std::int64_t next =
          overflow_.empty() ? last : std::min(last, tick_of(overflow_.front().e.due));
      if (next > cursor_) {
        move_cursor(next);
        take_from_overflow();
        continue;
      }
    }
    take_bucket(cursor_, limit);
    move_cursor(cursor_ + 1);
    take_from_overflow();
  }
  take_bucket(cursor_, limit);
  // Untimed waits that end now join the run as if due at this moment.
  for (std::size_t i = 0; i < untimed_.size();) {
    const Untimed u = untimed_[i];
    RoutineSlot& s = slots_[u.slot];
    if (s.generation != u.generation || !s.untimed_wait) {  // stopped meanwhile
      untimed_[i] = untimed_.back();
      untimed_.pop_back();
      continue;
    }
    RoutineInfo& info = info_[u.slot];
    bool ends = false;
    if (info.wait_frame < frame) {
      switch (info.wait_kind) {
        case WaitKind::RealSeconds:
          ends = info.real_due <= real_now + kDueTolerance;
          break;
        case WaitKind::Condition:
          ends = !info.condition || info.condition();
          break;
        case WaitKind::NextFrame:
          ends = true;
          break;
      }
    }
    if (ends) {
      s.untimed_wait = false;
      info.condition = nullptr;
      append(run_) = Entry{now, Handle{u.slot, u.generation}, nullptr, 0, Kind::Resume, false};
      untimed_[i] = untimed_.back();
      untimed_.pop_back();
    } else {
      ++i;
    }
  }
  // Buckets were taken in tick order, each sorted; the untimed waits that
  // end now follow them, so the list is already in the order the times fell
  // due.
  // Run where they lie, by index: what runs may schedule more, growing
  // chunks_ (never these chunks, which belong to no bucket now).
  // Each entry asks for the memory that the one kReadAhead places further on
  // in its chunk will touch (the component or the routine's frame), so that
  // with many calls in a frame the reads overlap instead of waiting in turn.
  for (std::uint32_t c = run_.head; c; c = chunks_[c].next) {
    run_chunk_ = c;
    for (std::uint32_t i = 0; i < chunks_[c].count; ++i) {
      run_next_ = i + 1;
      if (i + kReadAhead < chunks_[c].count) prefetch_target(chunks_[c].entries[i + kReadAhead]);
      const Entry e = chunks_[c].entries[i];
      run_entry(e);
    }
  }
  free_list(run_);
  run_chunk_ = 0;
  running_ = false;
}

}  // namespace engine
