/*
 * Packs small RGBA pictures into rows of one texture kept in memory, 1024 texels wide and 512 to
 * 4096 tall. A caller asks find() for a key and, on a miss, calls add() for room and put() or
 * put_alpha() for the texels; mark() gathers the rows touched until take_dirty() hands them over.
 * begin_frame() has to come before the frame's lookups, because a clear there drops every piece
 * and leaves pointers given out earlier dangling.
 */
#include "engine/paint/atlas.h"

#include <algorithm>
#include <cstring>

#include "engine/trace/log.h"

namespace zd::paint {

namespace {
constexpr int kPad = 1;
constexpr int kWhiteSize = 4;  // the white block in the top-left corner
}  // namespace

Atlas::Atlas() {
    clear();
}

void Atlas::clear() {
    height_ = kStartHeight;
    pixels_.assign(static_cast<std::size_t>(kWidth) * static_cast<std::size_t>(height_) * 4, 0);
    pieces_.clear();
    shelves_.clear();
    for (int y = 0; y < kWhiteSize; ++y)
        std::memset(&pixels_[static_cast<std::size_t>(y) * kWidth * 4], 255, kWhiteSize * 4);
    next_y_ = 0;
    // The white block becomes a shelf with its first 4 columns taken, so packing cannot write over
    // it.
    shelves_.push_back({0, kWhiteSize, kWhiteSize});
    next_y_ = kWhiteSize;
    ++generation_;
    dirty_first_ = 0;
    dirty_end_ = height_;
    overflowed_ = false;
}

bool Atlas::begin_frame() {
    ++frame_;
    bool clear_now = overflowed_;
    if (!clear_now && !pieces_.empty()) {
        long stale = 0, all = 0;
        for (auto& [key, e] : pieces_) {
            // Borders count as room, so a 10 x 10 glyph weighs 144. With 4000 texels in all, 1000
            // stale ones are kept and 1001 cause a clear.
            long area = static_cast<long>(e.piece.w + 2 * kPad) * (e.piece.h + 2 * kPad);
            all += area;
            if (frame_ - e.used > kStaleFrames) stale += area;
        }
        clear_now = stale * 4 > all;
    }
    if (clear_now) clear();
    return clear_now;
}

const AtlasPiece* Atlas::find(std::uint64_t key) {
    auto it = pieces_.find(key);
    if (it == pieces_.end()) return nullptr;
    it->second.used = frame_;
    return &it->second.piece;
}

const AtlasPiece* Atlas::add(std::uint64_t key, int w, int h) {
    int pw = w + 2 * kPad, ph = h + 2 * kPad;
    if (pw > kWidth || ph > kMaxHeight) return nullptr;
    // The lowest shelf it fits in without wasting more than a third of its height.
    Shelf* best = nullptr;
    // For a padded height of 20, shelves 20 to 30 high qualify.
    for (Shelf& s : shelves_)
        if (s.h >= ph && s.h * 2 <= ph * 3 && kWidth - s.x >= pw && (!best || s.h < best->h))
            best = &s;
    if (!best) {
        while (next_y_ + ph > height_) {
            if (height_ >= kMaxHeight) {
                if (!overflowed_)
                    log_error("paint: the texture atlas is full; clearing it next frame");
                overflowed_ = true;
                return nullptr;
            }
            height_ *= 2;
            // The width is fixed, so new rows land below the old ones and no texel changes its
            // coordinates. Heights go 512, 1024, 2048, 4096.
            pixels_.resize(static_cast<std::size_t>(kWidth) * static_cast<std::size_t>(height_) * 4,
                           0);
            ++generation_;
            dirty_first_ = 0;
            dirty_end_ = height_;
        }
        shelves_.push_back({next_y_, ph, 0});
        next_y_ += ph;
        best = &shelves_.back();
    }
    Entry& e = pieces_[key];
    e.piece = {best->x + kPad, best->y + kPad, w, h};
    e.used = frame_;
    best->x += pw;
    return &e.piece;
}

void Atlas::mark(int y0, int y1) {
    // One span covers all writes: rows 10 to 20 and then 300 to 310 become 10 to 310. An equal
    // pair, as take_dirty() leaves behind, means nothing is dirty.
    if (dirty_first_ >= dirty_end_) {
        dirty_first_ = y0;
        dirty_end_ = y1;
    } else {
        dirty_first_ = std::min(dirty_first_, y0);
        dirty_end_ = std::max(dirty_end_, y1);
    }
}

void Atlas::put(const AtlasPiece& p, const std::uint8_t* rgba) {
    for (int y = -kPad; y < p.h + kPad; ++y) {
        // Clamping sends a border texel to the nearest edge, so y = -1 reads row 0. It needs a
        // piece of at least 1 x 1.
        int sy = std::clamp(y, 0, p.h - 1);
        for (int x = -kPad; x < p.w + kPad; ++x) {
            int sx = std::clamp(x, 0, p.w - 1);
            std::memcpy(&pixels_[(static_cast<std::size_t>(p.y + y) * kWidth +
                                  static_cast<std::size_t>(p.x + x)) *
                                 4],
                        &rgba[(static_cast<std::size_t>(sy) * static_cast<std::size_t>(p.w) +
                               static_cast<std::size_t>(sx)) *
                              4],
                        4);
        }
    }
    mark(p.y - kPad, p.y + p.h + kPad);
}

void Atlas::put_alpha(const AtlasPiece& p, const std::uint8_t* alpha, int stride) {
    for (int y = -kPad; y < p.h + kPad; ++y)
        for (int x = -kPad; x < p.w + kPad; ++x) {
            std::uint8_t* d = &pixels_[(static_cast<std::size_t>(p.y + y) * kWidth +
                                        static_cast<std::size_t>(p.x + x)) *
                                       4];
            bool inside = x >= 0 && y >= 0 && x < p.w && y < p.h;
            // White all round: filtering at a glyph's edge fades its alpha, not its colour.
            d[0] = d[1] = d[2] = 255;
            d[3] = inside ? alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) +
                                  static_cast<std::size_t>(x)]
                          : 0;
        }
    mark(p.y - kPad, p.y + p.h + kPad);
}

void Atlas::take_dirty(int& first, int& end) {
    first = dirty_first_;
    end = std::min(dirty_end_, height_);
    dirty_first_ = dirty_end_ = 0;
}

}  // namespace zd::paint
