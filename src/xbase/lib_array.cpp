// Array functions of the run-time library. Arrays are shared: AAdd on an
// array passed in changes the caller's array. Sorting uses our own merge sort
// on a copy, so a block that is not a consistent order, or that fails
// half-way, can neither corrupt memory nor lose elements.
#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <new>

#include "xbase/classes.h"
#include "xbase/engine.h"
#include "xbase/library.h"
#include "xbase/nodes.h"
#include "xbase/operators.h"

namespace tallyra::xbase {

namespace {

// Elements an array may hold before Array()/ASize() refuse.
constexpr double kMaxElements = 4.0 * 1024 * 1024;

Value makeArray(Args& a, int dim) {
    double n = a.number(dim);
    std::vector<Value> items(static_cast<std::size_t>(n));
    if (dim + 1 < a.count())
        for (auto& it : items) it = makeArray(a, dim + 1);
    return Value::array(std::move(items));
}

// First index (0-based) and count of an optional [start, count] range.
bool range(Args& a, int startArg, std::size_t size, std::size_t& first, std::size_t& count) {
    long long s = a.integer(startArg, 1);
    if (s < 1) s = 1;
    if (static_cast<std::size_t>(s) > size) {
        first = size;
        count = 0;
        return size > 0 || s == 1;
    }
    first = static_cast<std::size_t>(s - 1);
    long long c = a.isNumber(startArg + 1) ? a.integer(startArg + 1) : static_cast<long long>(size - first);
    if (c < 0) c = 0;
    count = std::min(static_cast<std::size_t>(c), size - first);
    return true;
}

// Moves a value into uninitialised storage and ends the source: each value
// lives in exactly one place, so a merge pass copies it and builds no NIL.
inline void relocate(Value* to, Value* from) noexcept {
    new (to) Value(std::move(*from));
    from->~Value();
}

// Uninitialised room for the values a sort works on: the copy it sorts and
// the buffer it merges through. A large room asks for huge pages, since the
// sort fills all of it at once and faulting it in page by page costs more
// than the sort's own moves.
class SortRoom {
public:
    explicit SortRoom(std::size_t values) {
        constexpr std::size_t kHuge = std::size_t{2} << 20;
        std::size_t bytes = std::max<std::size_t>(values, 1) * sizeof(Value);
        if (bytes >= kHuge) {
            bytes = (bytes + kHuge - 1) / kHuge * kHuge;
            room_ = std::aligned_alloc(kHuge, bytes);
#ifdef MADV_HUGEPAGE
            if (room_) madvise(room_, bytes, MADV_HUGEPAGE);
#endif
        } else {
            room_ = std::malloc(bytes);
        }
        if (!room_) throw std::bad_alloc();
    }
    ~SortRoom() { std::free(room_); }
    SortRoom(const SortRoom&) = delete;
    SortRoom& operator=(const SortRoom&) = delete;
    Value* values() const { return static_cast<Value*>(room_); }

private:
    void* room_;
};

// A stable merge sort of v[0, n) that stays within bounds whatever the order
// answers (the library's sorts assume a consistent order and may not): runs
// of kRun sorted by insertion, then merged bottom-up between `v` and
// `buffer` (room for n values, none alive). When the order throws, the
// values are put back in `v` (in some order) before the exception goes on.
template <class Less>
void mergeSort(Value* v, Value* buffer, std::size_t n, Less& less) {
    if (n < 2) return;
    constexpr std::size_t kRun = 8;
    for (std::size_t start = 0; start < n; start += kRun) {
        const std::size_t end = std::min(start + kRun, n);
        for (std::size_t i = start + 1; i < end; ++i) {
            if (!less(v[i], v[i - 1])) continue;
            Value t = std::move(v[i]);
            std::size_t j = i;
            try {
                do {
                    v[j] = std::move(v[j - 1]);
                    --j;
                } while (j > start && less(t, v[j - 1]));
            } catch (...) {
                v[j] = std::move(t);
                throw;
            }
            v[j] = std::move(t);
        }
    }
    Value* src = v;
    Value* dst = buffer;
    for (std::size_t width = kRun; width < n; width *= 2) {
        std::size_t lo = 0;
        try {
            for (; lo < n; lo += 2 * width) {
                const std::size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
                std::size_t i = lo, j = mid, k = lo;
                try {
                    while (i < mid && j < hi) {
                        if (less(src[j], src[i])) relocate(&dst[k++], &src[j++]);
                        else relocate(&dst[k++], &src[i++]);
                    }
                } catch (...) {
                    while (i < mid) relocate(&dst[k++], &src[i++]);
                    while (j < hi) relocate(&dst[k++], &src[j++]);
                    throw;
                }
                while (i < mid) relocate(&dst[k++], &src[i++]);
                while (j < hi) relocate(&dst[k++], &src[j++]);
            }
        } catch (...) {
            for (lo += 2 * width; lo < n; ++lo) relocate(&dst[lo], &src[lo]);
            if (dst != v)
                for (std::size_t k = 0; k < n; ++k) relocate(&v[k], &dst[k]);
            throw;
        }
        std::swap(src, dst);
    }
    if (src != v)
        for (std::size_t k = 0; k < n; ++k) relocate(&v[k], &src[k]);
}

}  // namespace

void registerArrayFunctions(Engine& e) {
    e.registerFunction("ARRAY", [](Args& a) -> Value {
        if (a.count() == 0) return Value();
        for (int i = 0; i < a.count(); ++i)
            if (!a.isNumber(i) || a.number(i) < 0) return a.argError(1131);
        double total = 1;
        for (int i = 0; i < a.count(); ++i) total *= a.number(i) > 0 ? a.number(i) : 1;
        if (total > kMaxElements) return a.argError(1131);
        return makeArray(a, 0);
    });
    e.registerFunction("AADD", [](Args& a) -> Value {
        if (!a.isArray(0)) return a.argError(1123);
        if (static_cast<double>(a[0].items().size()) >= kMaxElements) return a.argError(1123);
        a[0].items().push_back(a[1]);
        return a[1];
    });
    e.registerFunction("ASIZE", [](Args& a) -> Value {
        if (!a.isArray(0) || !a.isNumber(1)) return a.argError(2023);
        double n = a.number(1);
        if (n > kMaxElements) return a.argError(2023);
        a[0].items().resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return a[0];
    });
    e.registerFunction("AINS", [](Args& a) -> Value {
        if (!a.isArray(0)) return a[0];
        auto& it = a[0].items();
        long long p = a.integer(1, 0);
        if (p >= 1 && p <= static_cast<long long>(it.size())) {
            std::rotate(it.begin() + (p - 1), it.end() - 1, it.end());
            it[static_cast<std::size_t>(p - 1)] = Value();
        }
        return a[0];
    });
    e.registerFunction("ADEL", [](Args& a) -> Value {
        if (!a.isArray(0)) return a[0];
        auto& it = a[0].items();
        long long p = a.integer(1, 0);
        if (p >= 1 && p <= static_cast<long long>(it.size())) {
            std::rotate(it.begin() + (p - 1), it.begin() + p, it.end());
            it.back() = Value();
        }
        return a[0];
    });
    e.registerFunction("HB_AINS", [](Args& a) -> Value {
        if (!a.isArray(0)) return a[0];
        auto& it = a[0].items();
        long long p = a.integer(1, 1);
        bool grow = a.logical(3, false);
        if (grow && p >= 1 && p <= static_cast<long long>(it.size()) + 1) {
            it.insert(it.begin() + (p - 1), a[2]);
        } else if (p >= 1 && p <= static_cast<long long>(it.size())) {
            std::rotate(it.begin() + (p - 1), it.end() - 1, it.end());
            it[static_cast<std::size_t>(p - 1)] = a[2];
        }
        return a[0];
    });
    e.registerFunction("HB_ADEL", [](Args& a) -> Value {
        if (!a.isArray(0)) return a[0];
        auto& it = a[0].items();
        long long p = a.integer(1, 1);
        if (p >= 1 && p <= static_cast<long long>(it.size())) {
            if (a.logical(2, false)) {
                it.erase(it.begin() + (p - 1));
            } else {
                std::rotate(it.begin() + (p - 1), it.begin() + p, it.end());
                it.back() = Value();
            }
        }
        return a[0];
    });
    auto scan = [](Args& a, bool exact) -> Value {
        if (!a.isArray(0)) return Value::integer(0);
        Value arr = a[0];
        std::size_t first, count;
        range(a, 2, arr.items().size(), first, count);
        const Value& target = a[1];
        Engine& e = a.engine();
        for (std::size_t i = first; i < first + count && i < arr.items().size(); ++i) {
            Value item = arr.items()[i];
            bool hit;
            if (target.isBlock()) {
                Value args[2] = {item, Value::integer(static_cast<long long>(i) + 1)};
                hit = e.evalBlock(target, args, 2).asLogical();
            } else if (exact) {
                hit = item.type() == target.type() && item == target;
            } else {
                hit = looselyEqual(e, item, target);
            }
            if (hit) return Value::integer(static_cast<long long>(i) + 1);
        }
        return Value::integer(0);
    };
    e.registerFunction("ASCAN", [scan](Args& a) { return scan(a, false); });
    e.registerFunction("HB_ASCAN", [scan](Args& a) { return scan(a, a.logical(4, false)); });
    // hb_RAScan(aArray, xValue | bBlock, [nStart], [nCount], [lExact]):
    // from nStart (the last element by default) towards the first.
    e.registerFunction("HB_RASCAN", [](Args& a) -> Value {
        if (!a.isArray(0)) return Value::integer(0);
        Value arr = a[0];
        long long size = static_cast<long long>(arr.items().size());
        long long start = a.isNumber(2) ? a.integer(2) : size;
        if (start > size) start = size;
        long long count = a.isNumber(3) ? a.integer(3) : start;
        const Value& target = a[1];
        bool exact = a.logical(4, false);
        Engine& e = a.engine();
        for (long long i = start; i >= 1 && count > 0; --i, --count) {
            if (i > static_cast<long long>(arr.items().size())) continue;
            Value item = arr.items()[static_cast<std::size_t>(i - 1)];
            bool hit;
            if (target.isBlock()) {
                Value args[2] = {item, Value::integer(i)};
                hit = e.evalBlock(target, args, 2).asLogical();
            } else if (exact) {
                hit = item.type() == target.type() && item == target;
            } else {
                hit = looselyEqual(e, item, target);
            }
            if (hit) return Value::integer(i);
        }
        return Value::integer(0);
    });
    e.registerFunction("ASORT", [](Args& a) -> Value {
        if (!a.isArray(0)) return Value();
        Value arr = a[0];
        auto& items = arr.items();
        std::size_t first, count;
        range(a, 1, items.size(), first, count);
        // The copy sorted and the merge buffer, in one room.
        SortRoom room(2 * count);
        Value* part = room.values();
        std::size_t made = 0;
        struct Ended {
            Value* values;
            const std::size_t& count;
            ~Ended() {
                for (std::size_t i = 0; i < count; ++i) values[i].~Value();
            }
        } ended{part, made};
        for (; made < count; ++made) new (&part[made]) Value(items[first + made]);
        if (a.isBlock(3)) {
            BlockRepeater block(a.engine(), a[3]);
            auto less = [&](const Value& x, const Value& y) { return block.isTrue(x, y); };
            mergeSort(part, part + count, count, less);
        } else {
            mergeSort(part, part + count, count, defaultLess);
        }
        if (first + count <= items.size())
            for (std::size_t i = 0; i < count; ++i) items[first + i] = std::move(part[i]);
        return arr;
    });
    e.registerFunction("AEVAL", [](Args& a) -> Value {
        if (!a.isArray(0) || !a.isBlock(1)) return a.argError(2017);
        Value arr = a[0];
        std::size_t first, count;
        range(a, 2, arr.items().size(), first, count);
        for (std::size_t i = first; i < first + count && i < arr.items().size(); ++i) {
            Value args[2] = {arr.items()[i], Value::integer(static_cast<long long>(i) + 1)};
            a.engine().evalBlock(a[1], args, 2);
        }
        return arr;
    });
    e.registerFunction("ACOPY", [](Args& a) -> Value {
        if (!a.isArray(0) || !a.isArray(1)) return a[1];
        const auto& src = a[0].items();
        auto& dst = a[1].items();
        std::size_t first, count;
        range(a, 2, src.size(), first, count);
        long long to = a.integer(4, 1);
        if (to < 1) to = 1;
        for (std::size_t i = 0; i < count && static_cast<std::size_t>(to - 1) + i < dst.size(); ++i)
            dst[static_cast<std::size_t>(to - 1) + i] = src[first + i];
        return a[1];
    });
    // Hashes inside the array are copied too: the copy shares nothing.
    e.registerFunction("ACLONE", [](Args& a) -> Value { return a.isArray(0) ? cloneValue(a[0]) : Value(); });
    e.registerFunction("ATAIL", [](Args& a) -> Value {
        if (!a.isArray(0) || a[0].items().empty()) return Value();
        return a[0].items().back();
    });
    e.registerFunction("AFILL", [](Args& a) -> Value {
        if (!a.isArray(0)) return a.argError(6004);
        auto& it = a[0].items();
        std::size_t first, count;
        range(a, 2, it.size(), first, count);
        for (std::size_t i = first; i < first + count; ++i) it[i] = a[1];
        return a[0];
    });
}

}  // namespace tallyra::xbase
