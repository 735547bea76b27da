#include "CountingAllocator.h"

#include <cstdlib>
#include <new>

namespace {
int gAllocations = 0;
}

void* operator new(std::size_t size) {
    ++gAllocations;
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace fx::test {

int AllocationCount() { return gAllocations; }

}  // namespace fx::test
