#include "core/value.h"

#include <gtest/gtest.h>

using namespace tallyra;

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

TEST(Value, WrongKindAccessorsAnswerNeutralValues) {
    Value t = Value::text("x");
    EXPECT_EQ(t.asNumber(), 0.0);
    EXPECT_FALSE(t.asLogical());
    EXPECT_EQ(t.asDay(), kEmptyDay);
    EXPECT_EQ(Value::number(1).asText(), "");
    EXPECT_EQ(Value::number(1).arrayData(), nullptr);
    EXPECT_THROW(Value::number(1).items(), std::logic_error);
}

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

TEST(Value, ArraysAreSharedBetweenHolders) {
    Value a = Value::array();
    Value b = a;
    b.items().push_back(Value::text("x"));
    ASSERT_EQ(a.items().size(), 1u);
    EXPECT_EQ(a.items()[0].asText(), "x");
    EXPECT_EQ(a.arrayShared().get(), b.arrayData());
}

TEST(Value, HashKeepsInsertionOrderAndReplaces) {
    Value h = Value::hash();
    h.hashData()->set(Value::text("b"), Value::integer(1));
    h.hashData()->set(Value::text("a"), Value::integer(2));
    h.hashData()->set(Value::text("b"), Value::integer(3));
    ASSERT_EQ(h.hashData()->items.size(), 2u);
    EXPECT_EQ(h.hashData()->items[0].first.asText(), "b");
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
