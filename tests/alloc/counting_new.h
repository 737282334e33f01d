// Every operator new of the process counted while counting is on (counting_new.cpp replaces the
// global one; only the program that links it counts).
#pragma once

namespace testing_support {

void CountAllocations(bool on);
long AllocationsCounted();

// The operator new calls that `step` makes.
template <class F>
long Allocations(F&& step) {
  CountAllocations(true);
  step();
  CountAllocations(false);
  return AllocationsCounted();
}

}  // namespace testing_support
