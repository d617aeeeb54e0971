// Hash functions of the run-time library ({"k" => v} literals). Keys match
// exactly (case-sensitive texts); pairs keep their insertion order.
#include "xbase/engine.h"
#include "xbase/errors.h"
#include "xbase/library.h"

namespace tallyra::xbase {

namespace {

bool validKey(const Value& k) { return k.isText() || k.isNumber() || k.isDate() || k.isTimestamp() || k.isLogical(); }

Value keyError(Args& a) {
    std::vector<Value> args;
    for (int i = 0; i < a.count(); ++i) args.push_back(a[i]);
    return a.engine().raise(baseError(gencode::Bound, 1132, a.name(), std::move(args)));
}

}  // namespace

void registerHashFunctions(Engine& e) {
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
        return a[0];
    });
    e.registerFunction("HB_HHASKEY", [](Args& a) -> Value {
        HashData* h = a[0].hashData();
        if (!h) return a.argError(1123);
        return Value::logical(h->find(a[1]) >= 0);
    });
    e.registerFunction("HB_HDEL", [](Args& a) -> Value {
        HashData* h = a[0].hashData();
        if (!h) return a.argError(1123);
        h->remove(a[1]);
        return a[0];
    });
    e.registerFunction("HB_HKEYS", [](Args& a) -> Value {
        HashData* h = a[0].hashData();
        if (!h) return a.argError(1123);
        std::vector<Value> out;
        for (auto& [k, v] : h->items) out.push_back(k);
        return Value::array(std::move(out));
    });
    e.registerFunction("HB_HVALUES", [](Args& a) -> Value {
        HashData* h = a[0].hashData();
        if (!h) return a.argError(1123);
        std::vector<Value> out;
        for (auto& [k, v] : h->items) out.push_back(v);
        return Value::array(std::move(out));
    });
    e.registerFunction("HB_HPOS", [](Args& a) -> Value {
        HashData* h = a[0].hashData();
        if (!h) return a.argError(1123);
        return Value::integer(h->find(a[1]) + 1);
    });
    e.registerFunction("HB_HKEYAT", [](Args& a) -> Value {
        HashData* h = a[0].hashData();
        long long i = a.integer(1, 0);
        if (!h) return a.argError(1123);
        if (i < 1 || i > static_cast<long long>(h->items.size())) return keyError(a);
        return h->items[static_cast<std::size_t>(i - 1)].first;
    });
    e.registerFunction("HB_HVALUEAT", [](Args& a) -> Value {
        HashData* h = a[0].hashData();
        long long i = a.integer(1, 0);
        if (!h) return a.argError(1123);
        if (i < 1 || i > static_cast<long long>(h->items.size())) return keyError(a);
        Value& slot = h->items[static_cast<std::size_t>(i - 1)].second;
        if (a.count() > 2) slot = a[2];
        return slot;
    });
    e.registerFunction("HB_HEVAL", [](Args& a) -> Value {
        HashData* h = a[0].hashData();
        if (!h || !a.isBlock(1)) return a.argError(1123);
        Value keep = a[0];
        for (std::size_t i = 0; i < h->items.size(); ++i) {
            Value args[3] = {h->items[i].first, h->items[i].second, Value::integer(static_cast<long long>(i) + 1)};
            a.engine().evalBlock(a[1], args, 3);
        }
        return keep;
    });
    e.registerFunction("HB_HCLONE", [](Args& a) -> Value {
        HashData* h = a[0].hashData();
        if (!h) return a.argError(1123);
        Value c = Value::hash();
        c.hashData()->items = h->items;
        return c;
    });
    e.registerFunction("HB_HSCAN", [](Args& a) -> Value {
        HashData* h = a[0].hashData();
        if (!h) return a.argError(1123);
        for (std::size_t i = 0; i < h->items.size(); ++i) {
            bool hit;
            if (a.isBlock(1)) {
                Value args[3] = {h->items[i].first, h->items[i].second, Value::integer(static_cast<long long>(i) + 1)};
                hit = a.engine().evalBlock(a[1], args, 3).asLogical();
            } else {
                hit = h->items[i].second == a[1];
            }
            if (hit) return Value::integer(static_cast<long long>(i) + 1);
        }
        return Value::integer(0);
    });
}

}  // namespace tallyra::xbase
