#pragma once
// A field whose writes are counted: a service that keeps its own copy of
// such fields (the physics world, of collider sizes and body flags) looks
// at them again only when the count moved, so that fields nobody touched
// cost it nothing. Reads convert to the value; writes assign a new one.
// Loaders and the animator write the value in place (a Watched<T> is laid
// out as its T) and count the write through the field's registration.
#include <cstdint>

namespace zd {

// Writes to Watched fields so far, in the whole program.
inline std::uint64_t& watched_writes() {
    static std::uint64_t n = 0;
    return n;
}

template <class T>
class Watched {
  public:
    Watched() = default;
    Watched(const T& v) : value_(v) {}  // NOLINT: stands for a plain field
    Watched(const Watched& o) : value_(o.value_) {}
    Watched& operator=(const T& v) {
        value_ = v;
        ++watched_writes();
        return *this;
    }
    Watched& operator=(const Watched& o) { return *this = o.value_; }

    operator const T&() const { return value_; }  // NOLINT: reads as the plain value
    const T& get() const { return value_; }
    friend bool operator==(const Watched& a, const T& b) { return a.value_ == b; }
    friend bool operator!=(const Watched& a, const T& b) { return a.value_ != b; }

  private:
    T value_{};
};

}  // namespace zd
