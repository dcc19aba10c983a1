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

Scheduler::Scheduler(const Clock& clock) : clock_(clock), wheel_(kBuckets), nodes_(1) {
  slots_.resize(1);  // slot 0 is never used
}

Scheduler::~Scheduler() {
  for (RoutineSlot& s : slots_)
    if (s.handle) s.handle.destroy();
}

std::uint32_t Scheduler::add_payload(Timed t) {
  std::uint32_t index;
  if (!free_payloads_.empty()) {
    index = free_payloads_.back();
    free_payloads_.pop_back();
    payloads_[index] = std::move(t);
    payload_used_[index] = true;
  } else {
    index = static_cast<std::uint32_t>(payloads_.size());
    payloads_.push_back(std::move(t));
    payload_used_.push_back(true);
  }
  return index;
}

std::int64_t Scheduler::tick_of(double due) {
  return static_cast<std::int64_t>(std::floor(due * kTicksPerSecond));
}

void Scheduler::push_entry(const Entry& e) {
  // A time already behind the wheel (a delay of 0 after the cursor moved
  // on) sorts into the first bucket by its own due time.
  const std::int64_t tick = std::max(tick_of(e.due), cursor_);
  if (tick - cursor_ >= kBuckets) {
    overflow_.push_back(e);
    std::push_heap(overflow_.begin(), overflow_.end(), Later{});
    return;
  }
  std::uint32_t n = free_nodes_;
  if (n) {
    free_nodes_ = nodes_[n].next;
  } else {
    n = static_cast<std::uint32_t>(nodes_.size());
    nodes_.emplace_back();
  }
  nodes_[n] = Node{e, 0};
  Bucket& b = wheel_[static_cast<std::size_t>(tick % kBuckets)];
  if (b.tail)
    nodes_[b.tail].next = n;
  else
    b.head = n;
  b.tail = n;
  ++wheel_count_;
}

void Scheduler::push(Timed t) {
  const double due = t.due;
  const std::uint64_t seq = t.seq;
  push_entry(Entry{due, seq, add_payload(std::move(t)), 0});
}

Scheduler::Entry Scheduler::routine_entry(double due, std::uint32_t slot) {
  return Entry{due, seq_++, slot, slots_[slot].generation};
}

void Scheduler::schedule_call(Component& owner, const Operation& op, Arg arg, double delay) {
  push(Timed{clock_.time() + std::max(delay, 0.0), seq_++, Kind::Call, owner.handle(), &op,
             std::move(arg), false});
}

void Scheduler::schedule_removal(Handle object, double delay) {
  push(Timed{
      clock_.time() + std::max(delay, 0.0), seq_++, Kind::Removal, object, nullptr, {}, false});
}

void Scheduler::take_from_overflow() {
  while (!overflow_.empty() && tick_of(overflow_.front().due) - cursor_ < kBuckets) {
    std::pop_heap(overflow_.begin(), overflow_.end(), Later{});
    const Entry e = overflow_.back();
    overflow_.pop_back();
    push_entry(e);
  }
}

void Scheduler::take_bucket(std::int64_t tick, double limit) {
  Bucket& b = wheel_[static_cast<std::size_t>(tick % kBuckets)];
  if (!b.head) return;
  const std::size_t start = ready_.size();
  for (std::uint32_t n = b.head; n;) {
    ready_.push_back(nodes_[n].entry);
    const std::uint32_t next = nodes_[n].next;
    nodes_[n].next = free_nodes_;
    free_nodes_ = n;
    n = next;
    --wheel_count_;
  }
  b = Bucket{};
  // Entries mostly arrive in order (the same delay from the same moment), so
  // a bucket needs sorting only now and then.
  auto earlier = [](const Entry& x, const Entry& y) { return Later{}(y, x); };
  const auto first = ready_.begin() + static_cast<std::ptrdiff_t>(start);
  if (!std::is_sorted(first, ready_.end(), earlier)) std::sort(first, ready_.end(), earlier);
  if (ready_.back().due <= limit) return;
  // The part not due yet goes back, in order.
  const auto split = std::upper_bound(first, ready_.end(), limit,
                                      [](double lim, const Entry& e) { return lim < e.due; });
  for (auto it = split; it != ready_.end(); ++it) push_entry(*it);
  ready_.erase(split, ready_.end());
}

void Scheduler::cancel_calls(Handle owner, std::string_view name) {
  auto matches = [&](const Timed& t) {
    return t.kind == Kind::Call && t.target == owner && (name.empty() || t.op->name == name);
  };
  for (std::size_t i = 0; i < payloads_.size(); ++i)
    if (payload_used_[i] && matches(payloads_[i])) payloads_[i].cancelled = true;
}

bool Scheduler::has_call(Handle owner, std::string_view name) const {
  auto matches = [&](const Timed& t) {
    return t.kind == Kind::Call && !t.cancelled && t.target == owner &&
           (name.empty() || t.op->name == name);
  };
  for (std::size_t i = 0; i < payloads_.size(); ++i)
    if (payload_used_[i] && matches(payloads_[i])) return true;
  return false;
}

std::size_t Scheduler::pending_call_count() const {
  std::size_t n = 0;
  for (std::size_t i = 0; i < payloads_.size(); ++i)
    if (payload_used_[i] && payloads_[i].kind == Kind::Call && !payloads_[i].cancelled) ++n;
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
  }
  slots_[slot].handle = h;
  slots_[slot].owner = owner.handle();
  slots_[slot].owner_prev = 0;
  slots_[slot].owner_next = owner.first_routine_;
  if (owner.first_routine_) slots_[owner.first_routine_].owner_prev = slot;
  owner.first_routine_ = slot;
  h.promise().scheduler = this;
  h.promise().slot = slot;
  ++owner.routine_count_;
  ++live_routines_;
  resume(slot, slots_[slot].generation);
}

void Scheduler::free_slot(std::uint32_t slot) {
  RoutineSlot& s = slots_[slot];
  if (auto* owner = static_cast<Component*>(HandleTable::instance().get(s.owner))) {
    if (owner->routine_count_ > 0) --owner->routine_count_;
    if (s.owner_prev) {
      slots_[s.owner_prev].owner_next = s.owner_next;
    } else if (owner->first_routine_ == slot) {
      owner->first_routine_ = s.owner_next;
    }
    if (s.owner_next) slots_[s.owner_next].owner_prev = s.owner_prev;
  }
  s.owner_next = s.owner_prev = 0;
  s.handle.destroy();
  s.handle = {};
  s.owner = {};
  s.condition = nullptr;
  s.untimed_wait = false;
  s.stop_requested = false;
  if (++s.generation == 0) s.generation = 1;  // 0 marks a payload entry
  free_slots_.push_back(slot);
  --live_routines_;
}

void Scheduler::resume(std::uint32_t slot, std::uint32_t generation) {
  if (slots_[slot].generation != generation || !slots_[slot].handle) return;
  Routine::Handle h = slots_[slot].handle;
  slots_[slot].running = true;
  h.resume();
  slots_[slot].running = false;
  // The routine may have started or stopped others; look the slot up again.
  if (slots_[slot].generation == generation &&
      (slots_[slot].handle.done() || slots_[slot].stop_requested)) {
    free_slot(slot);
    untimed_.erase(std::remove(untimed_.begin(), untimed_.end(), slot), untimed_.end());
  }
}

void Scheduler::wait(std::uint32_t slot, WaitAwaiter& how) {
  RoutineSlot& s = slots_[slot];
  s.wait_kind = how.kind;
  switch (how.kind) {
    case WaitKind::ScaledSeconds:
      push_entry(routine_entry(clock_.time() + std::max(how.seconds, 0.0), slot));
      return;
    case WaitKind::RealSeconds:
      s.real_due = clock_.real_time() + std::max(how.seconds, 0.0);
      break;
    case WaitKind::Condition:
      s.condition = std::move(how.condition);
      break;
    case WaitKind::NextFrame:
      break;
  }
  s.wait_frame = clock_.frame_count();
  s.untimed_wait = true;
  untimed_.push_back(slot);
}

void WaitAwaiter::await_suspend(Routine::Handle h) {
  h.promise().scheduler->wait(h.promise().slot, *this);
}

void Scheduler::stop_routines(Component& owner) {
  const Handle who = owner.handle();
  for (std::uint32_t i = owner.first_routine_; i != 0;) {
    const std::uint32_t next = slots_[i].owner_next;
    assert(slots_[i].owner == who);
    // A routine cannot be destroyed while it runs; it goes when it next waits.
    if (slots_[i].running) {
      slots_[i].stop_requested = true;
    } else if (!slots_[i].stop_requested) {
      free_slot(i);
    }
    i = next;
  }
  (void)who;
  // Timed entries of freed slots are dropped when they come due (their
  // generation no longer matches); untimed ones are dropped below.
  untimed_.erase(std::remove_if(untimed_.begin(), untimed_.end(),
                                [&](std::uint32_t s) { return !slots_[s].untimed_wait; }),
                 untimed_.end());
}

void Scheduler::run_due() {
  assert(!running_);
  running_ = true;
  const double now = clock_.time();
  const double real_now = clock_.real_time();
  const std::uint64_t frame = clock_.frame_count();
  const double limit = now + kDueTolerance;
  ready_.clear();
  // Buckets wholly before the limit's tick are due in full; the limit's own
  // bucket in part. Stretches of empty wheel are skipped in one move.
  const std::int64_t last = tick_of(limit);
  while (cursor_ < last) {
    if (wheel_count_ == 0) {
      const std::int64_t next =
          overflow_.empty() ? last : std::min(last, tick_of(overflow_.front().due));
      if (next > cursor_) {
        cursor_ = next;
        take_from_overflow();
        continue;
      }
    }
    take_bucket(cursor_, limit);
    ++cursor_;
    take_from_overflow();
  }
  take_bucket(cursor_, limit);
  // Untimed waits that end now join the run as if due at this moment.
  for (std::size_t i = 0; i < untimed_.size();) {
    const std::uint32_t slot = untimed_[i];
    RoutineSlot& s = slots_[slot];
    bool ends = false;
    if (s.wait_frame < frame) {
      switch (s.wait_kind) {
        case WaitKind::RealSeconds:
          ends = s.real_due <= real_now + kDueTolerance;
          break;
        case WaitKind::Condition:
          ends = !s.condition || s.condition();
          break;
        case WaitKind::NextFrame:
          ends = true;
          break;
        case WaitKind::ScaledSeconds:
          break;
      }
    }
    if (ends) {
      s.untimed_wait = false;
      s.condition = nullptr;
      ready_.push_back(routine_entry(now, slot));
      untimed_[i] = untimed_.back();
      untimed_.pop_back();
    } else {
      ++i;
    }
  }
  // Popped from the heap in due order; the untimed waits that end now follow
  // them, so the list is already in the order the times fell due.

  for (std::size_t i = 0; i < ready_.size(); ++i) {
    const Entry e = ready_[i];
    if (e.generation != 0) {
      resume(e.ref, e.generation);
      continue;
    }
    // Take what is needed and free the payload first: the call may schedule
    // more (growing the pool) or cancel calls still waiting in this list.
    Timed& t = payloads_[e.ref];
    const Kind kind = t.kind;
    const bool cancelled = t.cancelled;
    const Handle target = t.target;
    const Operation* op = t.op;
    Arg arg = std::move(t.arg);
    payload_used_[e.ref] = false;
    free_payloads_.push_back(e.ref);
    if (cancelled) continue;
    switch (kind) {
      case Kind::Call:
        if (auto* c = static_cast<Component*>(HandleTable::instance().get(target)))
          op->call(*c, arg);
        break;
      case Kind::Removal:
        if (remove_) remove_(target);
        break;
    }
  }
  ready_.clear();
  running_ = false;
}

}  // namespace engine
