/*
 * Files item numbers under the grid cells their boxes cover, using a hash table with linear
 * probing. A caller turns a box into a Range, inserts with it and must remove with the same Range.
 * A cell keeps its first items inline and the rest in a numbered overflow list, which is recycled
 * once it runs empty. Emptied cells keep their key so that probe chains stay whole, and a rehash
 * clears them out.
 */
#include "cell_grid.h"

#include <algorithm>
#include <cmath>

namespace eng::phys {

namespace {

// floor() for values already known to lie well inside the 64-bit range; the library call costs more
// than the rest of a cell lookup.
double fastFloor(double x) {
    // The cast cuts towards zero, so negative fractions need one less: -1.5 becomes -1, which is
    // above x, and the result is -2.
    double t = double(std::int64_t(x));
    return t > x ? t - 1 : t;
}

// Cell coordinate of x, as a double so that the caller can range-check it first.
double cellCoord(double x, double inv) {
    // The half shifts cells to be centred on multiples of the edge: with edge 2, cell 0 covers -1
    // up to but not including 1.
    double c = x * inv + 0.5;
    return std::abs(c) < 1e15 ? fastFloor(c) : c;  // far values only need to compare as out of range
}

}  // namespace

CellGrid::CellGrid(double cellSize) {
    reset(cellSize);
}

void CellGrid::reset(double cellSize) {
    cell_ = cellSize;
    inv_ = 1.0 / cellSize;
    // The capacity must be a power of two, because slots are picked by masking with size - 1.
    table_.assign(256, Cell{});
    overflow_.clear();
    freeOverflow_.clear();
    used_ = 0;
    emptyCells_ = 0;
}

bool CellGrid::cellsOf(const D3& mn, const D3& mx, Range& out) const {
    auto axis = [&](double a, double b, std::int64_t& lo, std::int64_t& hi) {
        double l = cellCoord(a, inv_), h = cellCoord(b, inv_);
        // Written as a negated test so that NaN, which fails each comparison, is refused too.
        if (!(l >= double(-kRange) && h <= double(kRange - 1) && l <= h)) return false;
        lo = std::int64_t(l);
        hi = std::int64_t(h);
        return true;
    };
    return axis(mn.x, mx.x, out.lo[0], out.hi[0]) && axis(mn.y, mx.y, out.lo[1], out.hi[1]) &&
           axis(mn.z, mx.z, out.lo[2], out.hi[2]);
}

bool CellGrid::clampedCellsOf(const D3& mn, const D3& mx, Range& out) const {
    auto axis = [&](double a, double b, std::int64_t& lo, std::int64_t& hi) {
        // The coordinate must stay the first argument: std::max and std::min return their first
        // argument when a comparison with NaN fails, which lets NaN reach the test below.
        double l = std::max(cellCoord(a, inv_), double(-kRange));
        double h = std::min(cellCoord(b, inv_), double(kRange - 1));
        if (!(l <= h)) return false;  // also false for NaN
        lo = std::int64_t(l);
        hi = std::int64_t(h);
        return true;
    };
    return axis(mn.x, mx.x, out.lo[0], out.hi[0]) && axis(mn.y, mx.y, out.lo[1], out.hi[1]) &&
           axis(mn.z, mx.z, out.lo[2], out.hi[2]);
}

CellGrid::Cell& CellGrid::cellFor(std::uint64_t k) {
    // At most half the slots hold keys, so a probe always meets a free one and ends. With 256
    // slots and 128 keys, the next call grows the table to 512. This has to come before the probe,
    // since it moves cells; a reference returned earlier is invalid afterwards.
    if ((used_ + 1) * 2 > table_.size()) rehash(table_.size() * 2);
    std::size_t mask = table_.size() - 1;
    std::size_t i = slotFor(k);
    for (; table_[i].key != kEmpty; i = (i + 1) & mask)
        if (table_[i].key == k) return table_[i];
    table_[i].key = k;
    ++used_;
    // A new cell counts as empty until insert puts its first item in.
    ++emptyCells_;
    return table_[i];
}

void CellGrid::rehash(std::size_t capacity) {
    std::vector<Cell> old = std::move(table_);
    table_.assign(capacity, Cell{});
    used_ = 0;
    emptyCells_ = 0;
    std::size_t mask = capacity - 1;
    // Cells that ran empty are dropped here, so wandering volumes do not grow the table forever.
    for (const Cell& c : old) {
        if (c.key == kEmpty || c.count == 0) continue;
        std::size_t i = slotFor(c.key);
        while (table_[i].key != kEmpty) i = (i + 1) & mask;
        // Copies the index of the overflow list along with the cell, so the lists themselves stay
        // put. Dropped cells have no list left, as remove gives it back when it empties.
        table_[i] = c;
        ++used_;
    }
}

// Does not look for duplicates: an item inserted twice is filed twice. A default Range has hi
// below lo and files nothing.
void CellGrid::insert(const Range& r, std::uint32_t item) {
    for (std::int64_t x = r.lo[0]; x <= r.hi[0]; ++x)
        for (std::int64_t y = r.lo[1]; y <= r.hi[1]; ++y)
            for (std::int64_t z = r.lo[2]; z <= r.hi[2]; ++z) {
                Cell& c = cellFor(key(x, y, z));
                if (c.count == 0) --emptyCells_;
                if (c.count < kInline) {
                    c.items[c.count] = item;
                } else {
                    if (c.more < 0) {
                        if (!freeOverflow_.empty()) {
                            c.more = freeOverflow_.back();
                            freeOverflow_.pop_back();
                        } else {
                            // An index is kept rather than a pointer, because growing overflow_
                            // moves the lists.
                            c.more = std::int32_t(overflow_.size());
                            overflow_.emplace_back();
                        }
                    }
                    overflow_[std::size_t(c.more)].push_back(item);
                }
                ++c.count;
            }
}

void CellGrid::remove(const Range& r, std::uint32_t item) {
    for (std::int64_t x = r.lo[0]; x <= r.hi[0]; ++x)
        for (std::int64_t y = r.lo[1]; y <= r.hi[1]; ++y)
            for (std::int64_t z = r.lo[2]; z <= r.hi[2]; ++z) {
                Cell* c = const_cast<Cell*>(find(key(x, y, z)));
                if (!c || c->count == 0) continue;
                std::vector<std::uint32_t>* more = c->more >= 0 ? &overflow_[std::size_t(c->more)] : nullptr;
                // The last item fills the hole: from the overflow list when there is one.
                auto takeLast = [&]() {
                    std::uint32_t last;
                    // Drawing on the overflow first keeps the inline slots full while a list
                    // exists, which visit and insert rely on when they split the count at kInline.
                    if (more && !more->empty()) {
                        last = more->back();
                        more->pop_back();
                    } else {
                        last = c->items[c->count - 1];
                    }
                    return last;
                };
                std::uint32_t n = std::min(c->count, kInline);
                bool found = false;
                for (std::uint32_t i = 0; i < n && !found; ++i) {
                    if (c->items[i] != item) continue;
                    // Removing 7 from 7, 8, 9 leaves 9, 8. If the item is itself the last, it is
                    // copied onto itself and the lower count hides it.
                    c->items[i] = takeLast();
                    found = true;
                }
                if (!found && more) {
                    auto it = std::find(more->begin(), more->end(), item);
                    if (it != more->end()) {
                        *it = more->back();
                        more->pop_back();
                        found = true;
                    }
                }
                if (!found) continue;
                --c->count;
                if (more && more->empty()) {
                    freeOverflow_.push_back(c->more);
                    c->more = -1;
                }
                if (c->count == 0) ++emptyCells_;
            }
    // Shrinks only after the loops, since a rehash moves the cells. With 3000 keys of which 2000
    // are empty, 1000 remain and the capacity becomes 2048, the first power of two not below 2002.
    if (emptyCells_ > 1024 && emptyCells_ * 2 > used_) {
        std::size_t live = used_ - emptyCells_;
        std::size_t cap = 256;
        while (cap < live * 2 + 2) cap *= 2;
        rehash(cap);
    }
}

}  // namespace eng::phys
