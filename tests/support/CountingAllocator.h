// A program that links CountingAllocator.cpp has its global operator new
// replaced by one that counts, for tests that a path allocates nothing.
#pragma once

namespace fx::test {

// Calls of the global operator new so far (every form).
int AllocationCount();

}  // namespace fx::test
