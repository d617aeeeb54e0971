// Hash functions of the run-time library ({"k" => v} literals). Keys match
// exactly (case-sensitive texts) unless told otherwise; pairs keep their
// insertion order.
#include <algorithm>

#include "core/hashdata.h"
#include "xbase/engine.h"
#include "xbase/errors.h"
#include "xbase/library.h"
#include "xbase/operators.h"

namespace tallyra::xbase {

namespace {

// hb_HAllocate reserves no more ahead: a script's hint never takes the
// memory of a huge hash it has not filled.
constexpr long long kMaxAllocate = 1 << 20;

// The types a key may have when a pair is added. Lookups such as HB_HGET pass any value to the
// hash unchecked.
bool validKey(const Value& k) { return k.isText() || k.isNumber() || k.isDate() || k.isTimestamp() || k.isLogical(); }

// Raises bound error 1132 with every argument passed, for a missing key or a position outside 1 to
// size.
Value keyError(Args& a) {
    std::vector<Value> args;
    for (int i = 0; i < a.count(); ++i) args.push_back(a[i]);
    return a.engine().raise(baseError(gencode::Bound, 1132, a.name(), std::move(args)));
}

}  // namespace

void registerHashFunctions(Engine& e) {
    // Keys and values come from alternating arguments, and an odd last argument is ignored. An
    // invalid key stops with error 1123, and the pairs built so far are dropped.
    e.registerFunction("HB_HASH", [](Args& a) -> Value {
        Value h = Value::hash();
        for (int i = 0; i + 1 < a.count(); i += 2) {
            if (!validKey(a[i])) return a.argError(1123);
            h.hashData()->set(a[i], a[i + 1]);
        }
        return h;
    });
    e.registerFunction("HB_HGET", [](Args& a) -> Value {
        HashData* h = a[0].hashData();
        if (!h) return a.argError(1123);
        // A missing key raises the bound error; HB_HGETDEF answers its third argument instead.
        if (Value* v = h->get(a[1])) return *v;
        return keyError(a);
    });
    e.registerFunction("HB_HGETDEF", [](Args& a) -> Value {
        HashData* h = a[0].hashData();
        if (!h) return a.argError(1123);
        if (Value* v = h->get(a[1])) return *v;
        return a[2];
    });
    e.registerFunction("HB_HSET", [](Args& a) -> Value {
        HashData* h = a[0].hashData();
        if (!h || !validKey(a[1])) return a.argError(1123);
        h->set(a[1], a[2]);
        // The hash is changed in place, and the same value is returned.
        return a[0];
    });
    e.registerFunction("HB_HHASKEY", [](Args& a) -> Value {
        HashData* h = a[0].hashData();
        if (!h) return a.argError(1123);
        return Value::logical(h->contains(a[1]));
    });
    e.registerFunction("HB_HDEL", [](Args& a) -> Value {
        HashData* h = a[0].hashData();
        if (!h) return a.argError(1123);
        // Removing a key that is not there is not an error.
        h->remove(a[1]);
        return a[0];
    });
    e.registerFunction("HB_HKEYS", [](Args& a) -> Value {
        HashData* h = a[0].hashData();
        if (!h) return a.argError(1123);
        std::vector<Value> out;
        out.reserve(h->size());
        // Keys come in the hash's current order: insertion order, or key order after HB_HSORT.
        for (const auto& [k, v] : h->pairs()) out.push_back(k);
        return Value::array(std::move(out));
    });
    e.registerFunction("HB_HVALUES", [](Args& a) -> Value {
        HashData* h = a[0].hashData();
        if (!h) return a.argError(1123);
        std::vector<Value> out;
        out.reserve(h->size());
        for (const auto& [k, v] : h->pairs()) out.push_back(v);
        return Value::array(std::move(out));
    });
    e.registerFunction("HB_HPOS", [](Args& a) -> Value {
        HashData* h = a[0].hashData();
        if (!h) return a.argError(1123);
        // The position is made one-based for scripts.
        return Value::integer(h->position(a[1]) + 1);
    });
    e.registerFunction("HB_HKEYAT", [](Args& a) -> Value {
        HashData* h = a[0].hashData();
        long long i = a.integer(1, 0);
        if (!h) return a.argError(1123);
        // The position is checked against 1 to size before any access; 0 or one past the end
        // raises the bound error.
        if (i < 1 || i > static_cast<long long>(h->size())) return keyError(a);
        return h->pairs()[static_cast<std::size_t>(i - 1)].first;
    });
    e.registerFunction("HB_HVALUEAT", [](Args& a) -> Value {
        HashData* h = a[0].hashData();
        long long i = a.integer(1, 0);
        if (!h) return a.argError(1123);
        if (i < 1 || i > static_cast<long long>(h->size())) return keyError(a);
        Value& slot = h->valueAt(static_cast<std::size_t>(i - 1));
        // With a third argument the slot is replaced first, and the new value is returned.
        if (a.count() > 2) slot = a[2];
        return slot;
    });
    e.registerFunction("HB_HEVAL", [](Args& a) -> Value {
        HashData* h = a[0].hashData();
        if (!h || !a.isBlock(1)) return a.argError(1123);
        Value keep = a[0];
        // The block may change the hash: each round looks at it afresh.
        for (std::size_t i = 0; i < h->size(); ++i) {
            const auto& [k, v] = h->pairs()[i];
            Value args[3] = {k, v, Value::integer(static_cast<long long>(i) + 1)};
            a.engine().evalBlock(a[1], args, 3);
        }
        return keep;
    });
    e.registerFunction("HB_HCLONE", [](Args& a) -> Value {
        HashData* h = a[0].hashData();
        if (!h) return a.argError(1123);
        Value c = Value::hash();
        *c.hashData() = *h;
        return c;
    });
    // Text keys matched whatever their letter case (lCase .F.), or exactly.
    e.registerFunction("HB_HSETCASEMATCH", [](Args& a) -> Value {
        HashData* h = a[0].hashData();
        if (!h) return a.argError(1123);
        // A non-logical second argument leaves the setting unchanged.
        if (a.isLogical(1)) h->setCaseMatch(a.logical(1));
        return a[0];
    });
    e.registerFunction("HB_HCASEMATCH", [](Args& a) -> Value {
        HashData* h = a[0].hashData();
        if (!h) return a.argError(1123);
        // The previous setting is returned, so a script can restore it later.
        bool old = h->caseMatch();
        if (a.isLogical(1)) h->setCaseMatch(a.logical(1));
        return Value::logical(old);
    });
    // Reading a missing key adds it with the default value (lAuto .T.).
    e.registerFunction("HB_HSETAUTOADD", [](Args& a) -> Value {
        HashData* h = a[0].hashData();
        if (!h) return a.argError(1123);
        if (a.isLogical(1)) h->autoAdd = a.logical(1);
        // Any third argument, even NIL, replaces the default value.
        if (a.count() > 2) h->defaultValue = a[2];
        return a[0];
    });
    e.registerFunction("HB_HAUTOADD", [](Args& a) -> Value {
        HashData* h = a[0].hashData();
        if (!h) return a.argError(1123);
        bool old = h->autoAdd;
        if (a.isLogical(1)) h->autoAdd = a.logical(1);
        if (a.count() > 2) h->defaultValue = a[2];
        return Value::logical(old);
    });
    e.registerFunction("HB_HDEFAULT", [](Args& a) -> Value {
        HashData* h = a[0].hashData();
        if (!h) return a.argError(1123);
        Value old = h->defaultValue;
        // With only the hash, the default is just read.
        if (a.count() > 1) h->defaultValue = a[1];
        return old;
    });
    e.registerFunction("HB_HSORT", [](Args& a) -> Value {
        HashData* h = a[0].hashData();
        if (!h) return a.argError(1123);
        // Pairs are reordered by key with defaultLess, and the insertion order is lost.
        h->sortByKey(defaultLess);
        return a[0];
    });
    e.registerFunction("HB_HFILL", [](Args& a) -> Value {
        HashData* h = a[0].hashData();
        if (!h) return a.argError(1123);
        // Every value is replaced, and the keys stay as they are.
        for (std::size_t i = 0; i < h->size(); ++i) h->valueAt(i) = a[1];
        return a[0];
    });
    e.registerFunction("HB_HDELAT", [](Args& a) -> Value {
        HashData* h = a[0].hashData();
        long long i = a.integer(1, 0);
        if (!h) return a.argError(1123);
        if (i < 1 || i > static_cast<long long>(h->size())) return keyError(a);
        h->removeAt(static_cast<std::size_t>(i - 1));
        return a[0];
    });
    // hb_HPairAt(h, n, [@xKey], [@xValue]) -> {xKey, xValue}
    e.registerFunction("HB_HPAIRAT", [](Args& a) -> Value {
        HashData* h = a[0].hashData();
        long long i = a.integer(1, 0);
        if (!h) return a.argError(1123);
        if (i < 1 || i > static_cast<long long>(h->size())) return keyError(a);
        // A copy of the pair, made without a reference, fills both references before the array is
        // built.
        const auto [k, v] = h->pairs()[static_cast<std::size_t>(i - 1)];
        a.setRef(2, k);
        a.setRef(3, v);
        return Value::array({k, v});
    });
    // Room for nCount pairs, so that filling a big hash does not regrow it.
    e.registerFunction("HB_HALLOCATE", [](Args& a) -> Value {
        HashData* h = a[0].hashData();
        if (!h) return a.argError(1123);
        long long n = a.integer(1, 0);
        // Reserves only for a count above the current size and at most 1048576. A hint of 5000000
        // does nothing, and the answer is NIL.
        if (n > static_cast<long long>(h->size()) && n <= kMaxAllocate) h->reserve(static_cast<std::size_t>(n));
        return Value();
    });
    // hb_HMerge(hDest, hSource, [bFilter | nMethod]): 0 union (the default),
    // 1 intersection, 2 symmetric difference, 3 removal of hSource's keys.
    e.registerFunction("HB_HMERGE", [](Args& a) -> Value {
        HashData* dst = a[0].hashData();
        HashData* src = a[1].hashData();
        if (!dst || !src) return a.argError(1123);
        Value keepDst = a[0], keepSrc = a[1];
        // A snapshot of the source pairs, so the loops below do not depend on hSource's live pair
        // list.
        std::vector<HashData::Pair> pairs = src->pairs();
        if (a.isBlock(2)) {
            for (std::size_t i = 0; i < pairs.size(); ++i) {
                Value args[3] = {pairs[i].first, pairs[i].second, Value::integer(static_cast<long long>(i) + 1)};
                // The block decides, pair by pair, whether to copy it; with a block, nMethod is
                // never read.
                if (a.engine().evalBlock(a[2], args, 3).asLogical()) dst->set(pairs[i].first, pairs[i].second);
            }
            return keepDst;
        }
        switch (a.integer(2, 0)) {
        case 1: {
            // dst's keys and order are kept, with the source's values. dst {a=>1, b=>2} and src
            // {b=>9} give {b=>9}.
            std::vector<HashData::Pair> kept;
            for (const auto& [k, v] : dst->pairs())
                if (Value* s = src->get(k)) kept.emplace_back(k, *s);
            dst->assign(std::move(kept));
            break;
        }
        case 2:
            for (const auto& [k, v] : pairs) {
                // A key found in dst is removed; a key not found there is added from the source.
                if (!dst->remove(k)) dst->set(k, v);
            }
            break;
        case 3:
            for (const auto& [k, v] : pairs) dst->remove(k);
            break;
        default:
            // A union in which the source's values overwrite those under equal keys.
            for (const auto& [k, v] : pairs) dst->set(k, v);
            break;
        }
        return keepDst;
    });
    // hb_HCopy(hDest, hSource, [nStart], [nCount]): pairs of hSource into hDest.
    e.registerFunction("HB_HCOPY", [](Args& a) -> Value {
        HashData* dst = a[0].hashData();
        HashData* src = a[1].hashData();
        if (!dst || !src) return a.argError(1123);
        Value keepDst = a[0], keepSrc = a[1];
        std::vector<HashData::Pair> pairs = src->pairs();
        // A start below 1 becomes 1, the count defaults to all pairs, and the loop stops at the
        // source's end. With 5 pairs, start 4 and count 10, pairs 4 and 5 are copied.
        long long start = a.integer(2, 1), count = a.integer(3, static_cast<long long>(pairs.size()));
        if (start < 1) start = 1;
        for (long long i = start; i < start + count && i <= static_cast<long long>(pairs.size()); ++i)
            dst->set(pairs[static_cast<std::size_t>(i - 1)].first, pairs[static_cast<std::size_t>(i - 1)].second);
        return keepDst;
    });
    e.registerFunction("HB_HSCAN", [](Args& a) -> Value {
        HashData* h = a[0].hashData();
        if (!h) return a.argError(1123);
        for (std::size_t i = 0; i < h->size(); ++i) {
            const auto& [k, v] = h->pairs()[i];
            bool hit;
            if (a.isBlock(1)) {
                Value args[3] = {k, v, Value::integer(static_cast<long long>(i) + 1)};
                hit = a.engine().evalBlock(a[1], args, 3).asLogical();
            } else {
                // Without a block, values are compared with ==. The answer is the first one-based
                // position that matches, or 0.
                hit = v == a[1];
            }
            if (hit) return Value::integer(static_cast<long long>(i) + 1);
        }
        return Value::integer(0);
    });
}

}  // namespace tallyra::xbase
