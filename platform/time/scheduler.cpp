#include "platform/time/scheduler.h"

#include <algorithm>
#include <cassert>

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

Scheduler::Scheduler(const Clock& clock) : clock_(clock) {
  slots_.resize(1);  // slot 0 is never used
}

Scheduler::~Scheduler() {
  for (RoutineSlot& s : slots_)
    if (s.handle) s.handle.destroy();
}

void Scheduler::push(Timed t) {
  heap_.push_back(std::move(t));
  std::push_heap(heap_.begin(), heap_.end(), later);
}

void Scheduler::schedule_call(Component& owner, const Operation& op, Arg arg, double delay) {
  push(Timed{clock_.time() + std::max(delay, 0.0), seq_++, Kind::Call, owner.handle(), 0, 0, &op,
             std::move(arg), false});
}

void Scheduler::schedule_removal(Handle object, double delay) {
  push(Timed{clock_.time() + std::max(delay, 0.0),
             seq_++,
             Kind::Removal,
             object,
             0,
             0,
             nullptr,
             {},
             false});
}

void Scheduler::cancel_calls(Handle owner, std::string_view name) {
  auto matches = [&](const Timed& t) {
    return t.kind == Kind::Call && t.target == owner && (name.empty() || t.op->name == name);
  };
  for (Timed& t : heap_)
    if (matches(t)) t.cancelled = true;
  for (Timed& t : ready_)
    if (matches(t)) t.cancelled = true;
}

bool Scheduler::has_call(Handle owner, std::string_view name) const {
  auto matches = [&](const Timed& t) {
    return t.kind == Kind::Call && !t.cancelled && t.target == owner &&
           (name.empty() || t.op->name == name);
  };
  return std::any_of(heap_.begin(), heap_.end(), matches);
}

std::size_t Scheduler::pending_call_count() const {
  return std::count_if(heap_.begin(), heap_.end(),
                       [](const Timed& t) { return t.kind == Kind::Call && !t.cancelled; });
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
  h.promise().scheduler = this;
  h.promise().slot = slot;
  ++owner.routine_count_;
  ++live_routines_;
  resume(slot, slots_[slot].generation);
}

void Scheduler::free_slot(std::uint32_t slot) {
  RoutineSlot& s = slots_[slot];
  if (auto* owner = static_cast<Component*>(HandleTable::instance().get(s.owner)))
    if (owner->routine_count_ > 0) --owner->routine_count_;
  s.handle.destroy();
  s.handle = {};
  s.owner = {};
  s.condition = nullptr;
  s.untimed_wait = false;
  s.stop_requested = false;
  ++s.generation;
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
      push(Timed{clock_.time() + std::max(how.seconds, 0.0),
                 seq_++,
                 Kind::Routine,
                 {},
                 slot,
                 s.generation,
                 nullptr,
                 {},
                 false});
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
  for (std::uint32_t i = 1; i < slots_.size(); ++i) {
    if (!slots_[i].handle || slots_[i].owner != who || slots_[i].stop_requested) continue;
    // A routine cannot be destroyed while it runs; it goes when it next waits.
    if (slots_[i].running) {
      slots_[i].stop_requested = true;
    } else {
      free_slot(i);
    }
  }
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
  ready_.clear();
  while (!heap_.empty() && heap_.front().due <= now + kDueTolerance) {
    std::pop_heap(heap_.begin(), heap_.end(), later);
    if (!heap_.back().cancelled) ready_.push_back(std::move(heap_.back()));
    heap_.pop_back();
  }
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
      ready_.push_back(
          Timed{now, seq_++, Kind::Routine, {}, slot, s.generation, nullptr, {}, false});
      untimed_[i] = untimed_.back();
      untimed_.pop_back();
    } else {
      ++i;
    }
  }
  std::sort(ready_.begin(), ready_.end(),
            [](const Timed& a, const Timed& b) { return later(b, a); });

  for (std::size_t i = 0; i < ready_.size(); ++i) {
    if (ready_[i].cancelled) continue;
    switch (ready_[i].kind) {
      case Kind::Call: {
        auto* c = static_cast<Component*>(HandleTable::instance().get(ready_[i].target));
        if (c) {
          const Operation* op = ready_[i].op;
          Arg arg = std::move(ready_[i].arg);
          op->call(*c, arg);
        }
        break;
      }
      case Kind::Removal:
        if (remove_) remove_(ready_[i].target);
        break;
      case Kind::Routine:
        resume(ready_[i].slot, ready_[i].generation);
        break;
    }
  }
  ready_.clear();
  running_ = false;
}

}  // namespace engine
