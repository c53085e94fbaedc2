#include "engine/core/component_pool.h"

#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ZD_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZD_POOL_OFF 1
#endif
#endif

namespace zd::component_pool {

namespace {

constexpr std::size_t kClasses = kLargest / kStep;
constexpr std::size_t kBlockBytes = 64 * 1024;

struct FreePlace {
    FreePlace* next;
};

struct SizeClass {
    FreePlace* free = nullptr;
    char* next = nullptr;  // the unused rest of the newest block
    char* end = nullptr;
};

struct Pools {
    std::mutex mutex;  // a component made off the game's thread is safe too
    SizeClass classes[kClasses];
    std::vector<void*> blocks;  // every block, kept for good
    std::size_t in_use = 0;
};

// Never destroyed: components in static storage may go after everything else.
Pools& pools() {
    static Pools* p = new Pools;
    return *p;
}

std::size_t class_of(std::size_t size) { return (size + kStep - 1) / kStep - 1; }

}  // namespace

void* allocate(std::size_t size) {
#ifdef ZD_POOL_OFF
    return ::operator new(size);
#else
    if (size == 0 || size > kLargest) return ::operator new(size);
    Pools& p = pools();
    std::lock_guard lock(p.mutex);
    const std::size_t k = class_of(size);
    SizeClass& c = p.classes[k];
    ++p.in_use;
    if (FreePlace* f = c.free) {
        c.free = f->next;
        return f;
    }
    const std::size_t bytes = (k + 1) * kStep;
    if (c.next == nullptr || c.end - c.next < static_cast<std::ptrdiff_t>(bytes)) {
        // Blocks from the heap are aligned for any fundamental type, and so
        // is every place in them (multiples of 16 bytes).
        char* block = static_cast<char*>(::operator new(kBlockBytes > bytes ? kBlockBytes : bytes));
        p.blocks.push_back(block);
        c.next = block;
        c.end = block + (kBlockBytes > bytes ? kBlockBytes : bytes);
    }
    void* out = c.next;
    c.next += bytes;
    return out;
#endif
}

void release(void* ptr, std::size_t size) noexcept {
    if (!ptr) return;
#ifdef ZD_POOL_OFF
    ::operator delete(ptr);
    (void)size;
#else
    if (size == 0 || size > kLargest) {
        ::operator delete(ptr);
        return;
    }
    Pools& p = pools();
    std::lock_guard lock(p.mutex);
    SizeClass& c = p.classes[class_of(size)];
    auto* f = static_cast<FreePlace*>(ptr);
    f->next = c.free;
    c.free = f;
    --p.in_use;
#endif
}

std::size_t in_use() {
    Pools& p = pools();
    std::lock_guard lock(p.mutex);
    return p.in_use;
}

}  // namespace zd::component_pool
