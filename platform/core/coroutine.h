#pragma once
// C++20 coroutines' library half. The browser build's standard library has
// them only under std::experimental (its compiler still finds them there);
// the names the engine uses are brought into std for it.

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
