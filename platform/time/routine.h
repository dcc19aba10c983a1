#pragma once
// Routines: functions that wait and then go on, written as C++ coroutines.
//
//   Routine Typer(std::string text) {
//     for (...) { append(...); co_await wait_seconds(0.1f); }
//   }
//   start_routine(Typer(text));
//
// A routine runs at once up to its first wait. A wait ends on the first frame
// on which its time has passed; routines resume in the frame's delayed-call
// phase, in the order their times fall due. Stopping a routine destroys it
// where it waits. Locals live in the coroutine frame, so a routine never holds
// a raw pointer to something that may be removed across a wait: keep Refs.
//
// Write routines as member functions or free functions taking their values as
// parameters (parameters are copied into the coroutine frame). Never as a
// lambda with captures called on the spot: the captures live in the lambda
// object, which is gone after the first wait. Likewise keep temporaries that
// have destructors out of co_await expressions (see wait_until).

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>

#include "platform/core/coroutine.h"

namespace engine {

class Scheduler;

// Memory of routine frames (routine_frames.cpp): blocks by size, handed out
// in address order from large chunks, so that the frames of routines
// started one after another lie side by side and resuming them in turn
// runs through memory in order. Main thread only.
void* allocate_routine_frame(std::size_t size);
void free_routine_frame(void* frame, std::size_t size) noexcept;

class Routine {
 public:
  struct promise_type {
    Scheduler* scheduler = nullptr;
    std::uint32_t slot = 0;
    static void* operator new(std::size_t size) { return allocate_routine_frame(size); }
    static void operator delete(void* frame, std::size_t size) noexcept {
      free_routine_frame(frame, size);
    }
    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
  Routine& operator=(Routine&&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  // Hands the coroutine over to the scheduler.
  Handle release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  Handle handle_;
};

// A wait on scaled time: only the time is kept, since it goes straight
// into the scheduler's order of due times. This is the wait most routines
// make, many times over, so it is small.
struct SecondsWait {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// The other waits, checked once per frame.
enum class WaitKind { RealSeconds, Condition, NextFrame };

struct WaitAwaiter {
  WaitKind kind;
  double seconds = 0;
  std::function<bool()> condition;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

// Waits `seconds` of scaled game time (stands still while paused).
inline SecondsWait wait_seconds(double seconds) {
  return {seconds};
}
// Waits `seconds` of real time (runs on while the time scale is 0).
inline WaitAwaiter wait_real_seconds(double seconds) {
  return {WaitKind::RealSeconds, seconds, {}};
}
// Waits until `condition` returns true, checked once per frame.
//
// The compiler this game is built with (GCC 12) destroys a temporary twice
// when it has a destructor and stands inside a co_await expression, so a
// condition that owns something (a lambda capturing a shared_ptr) must be a
// named local:
//   auto done = [load] { return load->done; };
//   co_await wait_until(done);
// A lambda that captures only pointers or references can be written in place.
template <class F>
WaitAwaiter wait_until(F&& condition) {
  static_assert(std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::decay_t<F>>,
                "name a condition that owns something before waiting on it (see wait_until)");
  return {WaitKind::Condition, 0, std::function<bool()>(std::forward<F>(condition))};
}
// Waits for the next frame.
inline WaitAwaiter next_frame() {
  return {WaitKind::NextFrame, 0, {}};
}

}  // namespace engine
