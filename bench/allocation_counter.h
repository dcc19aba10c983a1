#pragma once
// Counts every heap allocation of the process, for benchmarks that report
// allocations per frame. Include it in exactly one file of a benchmark
// executable: it replaces the global operator new and delete.
//
// (GCC cannot see that these replacements pair malloc with free on both
// sides.)

#include <atomic>
#include <cstdlib>
#include <new>

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static std::atomic<std::size_t> g_allocations{0};
void* operator new(std::size_t n) {
  ++g_allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
