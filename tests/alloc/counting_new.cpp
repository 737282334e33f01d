/*
 * Swaps the program's global operator new for a malloc wrapper that counts calls while a flag is
 * up; the count restarts at each switch-on and outlives switch-off.
 */
#include "alloc/counting_new.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_news{0};
}  // namespace

namespace testing_support {

void CountAllocations(bool on) {
  if (on) g_news = 0;
  g_counting = on;
}

long AllocationsCounted() { return g_news; }

}  // namespace testing_support

void* operator new(std::size_t n) {
  if (g_counting.load(std::memory_order_relaxed)) g_news.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null without having failed, so zero asks for one byte.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
