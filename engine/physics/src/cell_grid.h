#pragma once
// CellGrid: a uniform grid stored as a hash of cell -> items (volume slots). Private to engine/physics.
//
// Cells are cubes of one edge length, centred on multiples of it: a flat machine laid out around
// z = 0 then sits in one layer of cells instead of straddling two. Cell coordinates are kept within
// +-2^20 so that a cell packs into one 64-bit key. What lies outside that range (or has no finite bounds) is
// the caller's to keep elsewhere.
#include <cstdint>
#include <vector>

#include "narrow_phase.h"

namespace eng::phys {

class CellGrid {
public:
    static constexpr std::int64_t kRange = std::int64_t(1) << 20;

    struct Range {
        std::int64_t lo[3] = {0, 0, 0};
        std::int64_t hi[3] = {-1, -1, -1};
        std::uint64_t count() const {
            std::uint64_t n = 1;
            for (int i = 0; i < 3; ++i) n *= std::uint64_t(hi[i] - lo[i] + 1);
            return n;
        }
        bool operator==(const Range&) const = default;
    };

    explicit CellGrid(double cellSize = 1.0);

    double cellSize() const { return cell_; }
    // Drops every item and sets a new cell size.
    void reset(double cellSize);

    // The cells covering the box [mn, mx]: false unless the box is finite and lies wholly in range.
    bool cellsOf(const D3& mn, const D3& mx, Range& out) const;
    // The in-range cells a query box touches: false when there are none.
    bool clampedCellsOf(const D3& mn, const D3& mx, Range& out) const;

    void insert(const Range& r, std::uint32_t item);
    void remove(const Range& r, std::uint32_t item);

    // Calls f(item) for every item filed in a cell of r (an item in several cells comes several times).
    template <class F>
    void visit(const Range& r, F&& f) const {
        for (std::int64_t x = r.lo[0]; x <= r.hi[0]; ++x)
            for (std::int64_t y = r.lo[1]; y <= r.hi[1]; ++y)
                for (std::int64_t z = r.lo[2]; z <= r.hi[2]; ++z) {
                    const Cell* c = find(key(x, y, z));
                    if (!c) continue;
                    std::uint32_t n = c->count < kInline ? c->count : kInline;
                    for (std::uint32_t i = 0; i < n; ++i) f(c->items[i]);
                    if (c->more >= 0)
                        for (std::uint32_t item : overflow_[std::size_t(c->more)]) f(item);
                }
    }

private:
    static constexpr std::uint64_t kEmpty = ~std::uint64_t(0);
    static constexpr std::uint32_t kInline = 4;
    // One table slot: the cell's key and its first items in one cache line half, so that a lookup
    // of a quiet cell costs one memory access. Crowded cells keep the rest in an overflow list.
    struct Cell {
        std::uint64_t key = kEmpty;
        std::uint32_t count = 0;
        std::int32_t more = -1;
        std::uint32_t items[kInline] = {0, 0, 0, 0};
    };

    static std::uint64_t key(std::int64_t x, std::int64_t y, std::int64_t z) {
        auto part = [](std::int64_t v) { return std::uint64_t(v + kRange) & ((std::uint64_t(1) << 21) - 1); };
        return part(x) | (part(y) << 21) | (part(z) << 42);
    }
    static std::uint64_t mix(std::uint64_t k) {
        k ^= k >> 33;
        k *= 0xff51afd7ed558ccdULL;
        k ^= k >> 29;
        return k;
    }
    std::size_t slotFor(std::uint64_t k) const { return std::size_t(mix(k)) & (table_.size() - 1); }
    // Inline: the cell walk of every query runs through here.
    const Cell* find(std::uint64_t k) const {
        std::size_t mask = table_.size() - 1;
        for (std::size_t i = slotFor(k);; i = (i + 1) & mask) {
            if (table_[i].key == k) return &table_[i];
            if (table_[i].key == kEmpty) return nullptr;
        }
    }
    Cell& cellFor(std::uint64_t k);
    void rehash(std::size_t capacity);

    double cell_ = 1.0, inv_ = 1.0;
    std::vector<Cell> table_;  // open addressing, key kEmpty where free
    std::vector<std::vector<std::uint32_t>> overflow_;
    std::vector<std::int32_t> freeOverflow_;
    std::size_t used_ = 0;        // table slots holding a key
    std::size_t emptyCells_ = 0;  // keyed cells holding no item now
};

}  // namespace eng::phys
