#pragma once
// Where components live in memory. Each size (in steps of 16 bytes, up to
// kLargest) has its own pool of blocks: components of one class lie side by
// side, in the order they were made, apart from the objects and strings made
// between them. The frame loop's walk over a hook list then goes through
// memory the way a loop over an array of them would. Freed places are used
// again by the next component of that size; the blocks stay until the
// program ends. Larger components, and every component in a build with the
// address sanitizer (so that it still sees each one), use the heap.
#include <cstddef>

namespace zd::component_pool {

inline constexpr std::size_t kStep = 16;
inline constexpr std::size_t kLargest = 1024;

void* allocate(std::size_t size);
void release(void* p, std::size_t size) noexcept;

// Places handed out and not yet released, over every size (for tests).
std::size_t in_use();

}  // namespace zd::component_pool
