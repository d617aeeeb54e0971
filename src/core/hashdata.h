// What a hash value holds (Value::hashData()).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/value.h"

namespace tallyra {

// A hash's pairs in the order they were added, with an index from key to
// pair, so that finding a key takes the same time whatever the hash's size.
// A removed pair leaves a hole that the next positional access closes; the
// index never points at a hole.
class HashData {
public:
    using Pair = std::pair<Value, Value>;

    HashData() = default;
    HashData(const HashData&) = default;
    HashData& operator=(const HashData&) = default;
    ~HashData();  // as ~ArrayData

    // Reading a missing key adds it with defaultValue instead of failing.
    bool autoAdd = false;
    Value defaultValue;

    // Text keys match case-sensitively, as xBase hashes do by default; with
    // it off they match whatever their (ASCII) letter case.
    bool caseMatch() const noexcept { return caseMatch_; }
    void setCaseMatch(bool on);

    std::size_t size() const noexcept { return slots_.size() - holes_; }
    bool empty() const noexcept { return size() == 0; }
    bool contains(const Value& key) const noexcept { return findSlot(key, keyHash(key)) >= 0; }
    Value* get(const Value& key) noexcept;
    void set(const Value& key, Value v);
    bool remove(const Value& key);

    // Positions count from 0 in the order of pairs().
    long position(const Value& key);  // -1 when missing
    void removeAt(std::size_t pos);
    // The keys are read-only here: the index is built on them.
    const std::vector<Pair>& pairs();
    Value& valueAt(std::size_t pos);

    // Replaces the pairs (a key given twice is found at its first place).
    void assign(std::vector<Pair> pairs);
    void clear();
    void reserve(std::size_t count);
    template <class Less>
    void sortByKey(Less less) {
        compact();
        std::stable_sort(slots_.begin(), slots_.end(),
                         [&](const Pair& x, const Pair& y) { return less(x.first, y.first); });
        reindex(true);
    }

private:
    static constexpr std::uint32_t kHole = 0xFFFFFFFFu;

    std::uint32_t keyHash(const Value& key) const noexcept;
    bool sameKey(const Value& stored, const Value& key) const noexcept;
    long findSlot(const Value& key, std::uint32_t hash) const noexcept;
    void indexInsert(std::uint32_t hash, std::uint32_t slot);
    void indexErase(std::uint32_t hash, std::uint32_t slot) noexcept;
    void indexResize(std::size_t capacity);
    void dropSlot(std::size_t slot);
    void compact();
    void reindex(bool rehash);

    std::vector<Pair> slots_;            // in order; a removed pair stays as a hole
    std::vector<std::uint32_t> hashes_;  // each slot's key hash, kHole for a hole
    // Open addressing, linear probing: (hash << 32) | (slot + 1); 0 is free.
    std::vector<std::uint64_t> index_;
    std::size_t used_ = 0;   // entries in index_
    std::size_t holes_ = 0;  // holes in slots_
    bool caseMatch_ = true;
    // Some key is not in the index because an equal one comes first (two
    // texts that differ only in case, once case stops mattering).
    bool shadowed_ = false;
};

}  // namespace tallyra
