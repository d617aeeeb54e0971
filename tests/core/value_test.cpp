/*
 * Checks Value. Scalars are held by content, arrays, hashes, blocks and objects through shared
 * pointers, and references read through to a shared cell. The last test drives HashData with
 * random changes alongside ListHash, a plain list searched from the start. After each batch it
 * requires the same size, lookups, pair order and positions, so the hash's index cannot drift from
 * its pairs.
 */
#include "core/value.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/hashdata.h"

using namespace tallyra;

// 37230000 milliseconds is 10 h 20 min 30 s into the day; the timestamp keeps the day and the
// milliseconds apart.
TEST(Value, ScalarsKeepKindAndContent) {
    EXPECT_TRUE(Value().isNil());
    EXPECT_EQ(Value().typeLetter(), 'U');
    EXPECT_TRUE(Value::logical(true).asLogical());
    Value n = Value::number(3.25, 10, 2);
    EXPECT_EQ(n.asNumber(), 3.25);
    EXPECT_EQ(n.width(), 10);
    EXPECT_EQ(n.decimals(), 2);
    EXPECT_FALSE(n.isInteger());
    EXPECT_TRUE(Value::integer(7).isInteger());
    EXPECT_EQ(Value::integer(7).asInteger(), 7);
    EXPECT_EQ(Value::text("abc").asText(), "abc");
    EXPECT_EQ(Value::date(43190).asDay(), 43190);
    EXPECT_TRUE(Value::emptyDate().isEmptyDate());
    Value ts = Value::timestamp(43190, 37230000);
    EXPECT_EQ(ts.asDay(), 43190);
    EXPECT_EQ(ts.asMillis(), 37230000);
}

// Reading the wrong kind gives a neutral answer: zero, false, kEmptyDay, empty text or nullptr.
// The exception is items(), which throws.
TEST(Value, WrongKindAccessorsAnswerNeutralValues) {
    Value t = Value::text("x");
    EXPECT_EQ(t.asNumber(), 0.0);
    EXPECT_FALSE(t.asLogical());
    EXPECT_EQ(t.asDay(), kEmptyDay);
    EXPECT_EQ(Value::number(1).asText(), "");
    EXPECT_EQ(Value::number(1).arrayData(), nullptr);
    EXPECT_THROW(Value::number(1).items(), std::logic_error);
}

// Integer and number compare by value across kinds, but a date and a timestamp of the same day
// differ. Arrays compare by identity: equal contents are not enough, while a copy is equal.
TEST(Value, EqualityByContentForScalarsAndIdentityForReferences) {
    EXPECT_EQ(Value::integer(2), Value::number(2.0));
    EXPECT_NE(Value::number(2), Value::text("2"));
    EXPECT_EQ(Value::text("a"), Value::text("a"));
    EXPECT_NE(Value::date(1), Value::timestamp(1, 0));
    Value a = Value::array({Value::integer(1)});
    Value b = Value::array({Value::integer(1)});
    EXPECT_NE(a, b);
    Value a2 = a;
    EXPECT_EQ(a, a2);
}

// Copying a Value shares its array, so b's push shows in a and both hold the same pointer.
TEST(Value, ArraysAreSharedBetweenHolders) {
    Value a = Value::array();
    Value b = a;
    b.items().push_back(Value::text("x"));
    ASSERT_EQ(a.items().size(), 1u);
    EXPECT_EQ(a.items()[0].asText(), "x");
    EXPECT_EQ(a.arrayShared().get(), b.arrayData());
}

// Setting b again replaces its value in place, so b stays first. Lookup matches letter case by
// default, and a second remove finds nothing.
TEST(Value, HashKeepsInsertionOrderAndReplaces) {
    Value h = Value::hash();
    h.hashData()->set(Value::text("b"), Value::integer(1));
    h.hashData()->set(Value::text("a"), Value::integer(2));
    h.hashData()->set(Value::text("b"), Value::integer(3));
    ASSERT_EQ(h.hashData()->size(), 2u);
    EXPECT_EQ(h.hashData()->pairs()[0].first.asText(), "b");
    EXPECT_EQ(h.hashData()->get(Value::text("b"))->asNumber(), 3);
    EXPECT_EQ(h.hashData()->get(Value::text("B")), nullptr);
    EXPECT_TRUE(h.hashData()->remove(Value::text("a")));
    EXPECT_FALSE(h.hashData()->remove(Value::text("a")));
}

namespace {
struct Sum : CodeBlock {
    Value eval(const std::vector<Value>& args) override {
        double s = 0;
        for (auto& a : args) s += a.asNumber();
        return Value::number(s);
    }
};
struct Thing : Object {
    std::string className() const override { return "THING"; }
};
}  // namespace

TEST(Value, BlocksObjectsAndReferences) {
    Value blk = Value::block(std::make_shared<Sum>());
    EXPECT_EQ(blk.typeLetter(), 'B');
    EXPECT_EQ(blk.asBlock()->eval({Value::integer(2), Value::integer(3)}).asNumber(), 5);
    Value obj = Value::object(std::make_shared<Thing>());
    EXPECT_EQ(obj.asObject()->className(), "THING");
    EXPECT_EQ(obj.objectShared().use_count(), 2);

    auto cell = std::make_shared<Value>(Value::integer(1));
    Value r = Value::ref(cell);
    *r.refCell() = Value::text("changed");
    EXPECT_EQ(cell->asText(), "changed");
    EXPECT_EQ(r.deref().asText(), "changed");
    EXPECT_EQ(r.typeLetter(), 'C');
}

namespace {

// A hash as a plain list searched from the start: what the indexed one must
// answer in every case.
struct ListHash {
    std::vector<std::pair<Value, Value>> items;
    // When false, text keys match ignoring ASCII letter case; other keys always match by equality.
    bool caseMatch = true;

    // Only a to z are folded, so bytes outside ASCII must match exactly.
    static bool sameNoCase(const std::string& a, const std::string& b) {
        auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return up(x) == up(y); });
    }
    long find(const Value& key) const {
        for (std::size_t i = 0; i < items.size(); ++i) {
            const Value& k = items[i].first;
            // The condition is (!caseMatch && key.isText()), since && binds tighter than ?:. In
            // that case a text key can only match another text key.
            if (!caseMatch && key.isText() ? k.isText() && sameNoCase(k.asText(), key.asText()) : k == key)
                return static_cast<long>(i);
        }
        return -1;
    }
    // An existing key keeps its place and its first-stored key, and only the value changes; a new
    // key goes last.
    void set(const Value& key, const Value& v) {
        if (long i = find(key); i >= 0) items[static_cast<std::size_t>(i)].second = v;
        else items.emplace_back(key, v);
    }
    bool remove(const Value& key) {
        long i = find(key);
        if (i < 0) return false;
        items.erase(items.begin() + i);
        return true;
    }
};

// Orders by type first, then by content. Keys of other types compare equal, so a stable sort keeps
// their order.
bool keyLess(const Value& a, const Value& b) {
    if (a.type() != b.type()) return a.type() < b.type();
    if (a.isText()) return a.asText() < b.asText();
    if (a.isNumber()) return a.asNumber() < b.asNumber();
    if (a.isDate() || a.isTimestamp()) return a.asDay() * 100000LL + a.asMillis() < b.asDay() * 100000LL + b.asMillis();
    if (a.isLogical()) return a.asLogical() < b.asLogical();
    return false;
}

// The pool holds keys that differ only in letter case, to exercise caseMatch switches. There are
// 300 k keys and 300 integers, so the hash grows well past a few entries. Integer 1 sits beside
// number 1.0, which compare equal. A date sits beside a timestamp of the same day, which differ.
// Two empty arrays are distinct by identity.
std::vector<Value> keyPool() {
    std::vector<Value> keys;
    for (const char* t : {"a", "A", "ab", "AB", "Ab", "", "cuentaCliente1", "CUENTACLIENTE1", "CuentaCliente1",
                          "\xF1o", "\xD1o", "z{", "Z["})
        keys.push_back(Value::text(t));
    for (int i = 0; i < 300; ++i) keys.push_back(Value::text("k" + std::to_string(i)));
    for (int i = 0; i < 10; ++i) keys.push_back(Value::text("K" + std::to_string(i)));
    for (double n : {0.0, -0.0, 1.0, 2.5, -7.0}) keys.push_back(Value::number(n));
    keys.push_back(Value::integer(1));
    for (int i = 1000; i < 1300; ++i) keys.push_back(Value::integer(i));
    keys.push_back(Value::date(45000));
    keys.push_back(Value::date(45001));
    keys.push_back(Value::timestamp(45000, 0));
    keys.push_back(Value::timestamp(45000, 1));
    keys.push_back(Value::logical(true));
    keys.push_back(Value::logical(false));
    keys.push_back(Value());
    keys.push_back(Value::array());
    keys.push_back(Value::array());
    return keys;
}

// Besides lookups, each stored key must keep its type, which catches a kind change hidden by
// equality, as with integer 1 and number 1.0. position must equal the model's index, or -1 when
// absent.
void expectSame(HashData& h, const ListHash& m, const std::vector<Value>& keys, const std::string& when) {
    SCOPED_TRACE(when);
    ASSERT_EQ(h.size(), m.items.size());
    // Lookups first: the positional calls below close the holes removals left.
    for (const Value& k : keys) {
        const long at = m.find(k);
        ASSERT_EQ(h.contains(k), at >= 0);
        Value* v = h.get(k);
        ASSERT_EQ(v != nullptr, at >= 0);
        if (v) {
            ASSERT_TRUE(*v == m.items[static_cast<std::size_t>(at)].second);
        }
    }
    const auto& pairs = h.pairs();
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        ASSERT_EQ(pairs[i].first.type(), m.items[i].first.type()) << i;
        ASSERT_TRUE(pairs[i].first == m.items[i].first) << i;
        ASSERT_TRUE(pairs[i].second == m.items[i].second) << i;
    }
    for (const Value& k : keys) ASSERT_EQ(h.position(k), m.find(k));
}

}  // namespace

// Random changes of every kind, against the plain list, so that the index
// can never drift from the order of the pairs: removals by key and by
// position, re-adds, letter case switched both ways, sorting, replacing the
// pairs, copies changed apart from their original.
TEST(Value, HashIndexAgreesWithPlainList) {
    const std::vector<Value> keys = keyPool();
    // A fixed seed, so a failure repeats from run to run.
    std::mt19937 rng(20240115);
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    HashData h;
    ListHash m;
    int next = 0;
    auto change = [&](HashData& hh, ListHash& mm) {
        const Value& k = keys[pick(keys.size())];
        // Out of a hundred draws: 55 set, 30 remove by key, 10 remove by position and 5 overwrite
        // a value by position.
        const std::size_t op = pick(100);
        if (op < 55) {
            Value v = Value::integer(++next);
            hh.set(k, v);
            mm.set(k, v);
        } else if (op < 85) {
            ASSERT_EQ(hh.remove(k), mm.remove(k));
        } else if (op < 95) {
            // pick needs at least one item to choose from.
            if (mm.items.empty()) return;
            std::size_t at = pick(mm.items.size());
            hh.removeAt(at);
            mm.items.erase(mm.items.begin() + static_cast<long>(at));
        } else {
            if (mm.items.empty()) return;
            std::size_t at = pick(mm.items.size());
            Value v = Value::integer(++next);
            hh.valueAt(at) = v;
            mm.items[at].second = v;
        }
    };
    for (int round = 1; round <= 30000; ++round) {
        change(h, m);
        if (round % 1500 == 0) {
            h.setCaseMatch(!h.caseMatch());
            m.caseMatch = !m.caseMatch;
        }
        if (round % 4000 == 0) {
            // The model sorts stably by the same order, so keys that keyLess calls equal must keep
            // their relative order in the hash too.
            h.sortByKey(keyLess);
            std::stable_sort(m.items.begin(), m.items.end(), [](const auto& x, const auto& y) { return keyLess(x.first, y.first); });
        }
        if (round % 7000 == 0) {
            std::vector<std::pair<Value, Value>> half;
            // Keeps every other pair. These are already distinct keys, so assign gets no
            // duplicates.
            for (std::size_t i = 0; i < m.items.size(); i += 2) half.push_back(m.items[i]);
            h.assign(half);
            m.items = half;
        }
        if (round % 5000 == 0) {
            // The copy is changed 300 times and checked on its own. The original is checked in
            // this same round, since 5000 is a multiple of 50, so neither may show the other's
            // changes.
            HashData copy = h;
            ListHash copyModel = m;
            for (int i = 0; i < 300; ++i) change(copy, copyModel);
            expectSame(copy, copyModel, keys, "copy at round " + std::to_string(round));
        }
        if (round % 50 == 0) expectSame(h, m, keys, "round " + std::to_string(round));
        // An ASSERT inside expectSame or change returns only from that function, so the loop stops
        // here on the first fatal failure.
        if (::testing::Test::HasFatalFailure()) return;
    }
    // Clearing must leave size zero and no key found.
    h.clear();
    m.items.clear();
    expectSame(h, m, keys, "cleared");
}
