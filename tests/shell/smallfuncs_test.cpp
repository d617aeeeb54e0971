/*
 * Checks the small array and string helpers that work on Value: taking a column, building a hash,
 * picking an item by index or prefix, counting and locating substrings, joining, converting to a
 * number and building numeric pictures. The cases pin edge behaviour such as nil rows, overlapping
 * matches and out-of-range positions.
 */
#include "shell/smallfuncs.h"

#include <gtest/gtest.h>

#include "core/hashdata.h"

using namespace tallyra;

namespace {
Value texts(std::initializer_list<const char*> list) {
    std::vector<Value> items;
    for (const char* s : list) items.push_back(Value::text(s));
    return Value::array(std::move(items));
}
}  // namespace

TEST(ArrayFunctions, ColumnsAndHashes) {
    Value rows = Value::array({Value::array({Value::text("430"), Value::integer(10)}),
                               Value::array({Value::text("572")}), Value::text("not a row"),
                               Value::array({Value::text("600"), Value::integer(30)})});
    // Column 2 is 1-based; rows that are too short or are not arrays give nil, so the result keeps
    // one item per row, four here.
    Value col = ARRAYCOL(rows, 2);
    ASSERT_EQ(col.items().size(), 4u);
    EXPECT_EQ(col.items()[0], Value::integer(10));
    EXPECT_TRUE(col.items()[1].isNil());
    EXPECT_TRUE(col.items()[2].isNil());
    EXPECT_EQ(col.items()[3], Value::integer(30));
    EXPECT_TRUE(ARRAYCOL(Value(), 1).items().empty());

    // Keys come from the second array and values from the first, by position; the key without a
    // value, tres, maps to nil.
    Value h = ARRAY2HASH(Value::array({Value::integer(1), Value::integer(2)}), texts({"uno", "dos", "tres"}));
    ASSERT_EQ(h.hashData()->size(), 3u);
    EXPECT_EQ(*h.hashData()->get(Value::text("dos")), Value::integer(2));
    EXPECT_TRUE(h.hashData()->get(Value::text("tres"))->isNil());
}

TEST(ArrayFunctions, ValueByIndexOrPrefix) {
    Value a = texts({"1 - Contado", "2 - Giro", "20 - Pagare"});
    EXPECT_EQ(AVALUE(a, Value::integer(2)), Value::text("2 - Giro"));
    // A fractional index is truncated, so 3.7 picks the third item. A text picks the first item
    // that starts with it, so 2 matches 2 - Giro before 20 - Pagare. A miss gives the default,
    // which is empty text unless a third argument is passed.
    EXPECT_EQ(AVALUE(a, Value::number(3.7)), Value::text("20 - Pagare"));
    EXPECT_EQ(AVALUE(a, Value::text("2")), Value::text("2 - Giro"));
    EXPECT_EQ(AVALUE(a, Value::text("20")), Value::text("20 - Pagare"));
    EXPECT_EQ(AVALUE(a, Value::integer(0)), Value::text(""));
    EXPECT_EQ(AVALUE(a, Value::integer(4)), Value::text(""));
    EXPECT_EQ(AVALUE(a, Value::text("3"), Value::integer(-1)), Value::integer(-1));
    EXPECT_EQ(AVALUE(a, Value()), Value::text(""));
    EXPECT_EQ(AVALUE(Value::text("x"), Value::integer(1), Value::logical(false)), Value::logical(false));
}

TEST(StringFunctions, CountingAndFindingOccurrences) {
    // Overlapping matches count: aa occurs at positions 1 and 2 of aaa. With a third argument, the
    // result is a logical checked against that count.
    EXPECT_EQ(ATCOUNT("aa", "aaa"), Value::integer(2));
    EXPECT_EQ(ATCOUNT(",", "a,b,,c"), Value::integer(3));
    EXPECT_EQ(ATCOUNT("x", "abc"), Value::integer(0));
    EXPECT_EQ(ATCOUNT("", "abc"), Value::integer(0));
    EXPECT_EQ(ATCOUNT("aa", "aaa", 2), Value::logical(true));
    EXPECT_EQ(ATCOUNT("aa", "aaa", 3), Value::logical(false));
    EXPECT_EQ(ATCOUNT("x", "abc", 1), Value::logical(false));

    // ATNEXT gives the 1-based position of the nth occurrence, also overlapping: aa in aaaa starts
    // at 1, 2 and 3, so the fourth gives 0, as n = 0 does.
    EXPECT_EQ(ATNEXT("aa", "aaaa"), 1);
    EXPECT_EQ(ATNEXT("aa", "aaaa", 2), 2);
    EXPECT_EQ(ATNEXT("aa", "aaaa", 3), 3);
    EXPECT_EQ(ATNEXT("aa", "aaaa", 4), 0);
    EXPECT_EQ(ATNEXT(";", "a;b;c", 2), 4);
    EXPECT_EQ(ATNEXT(";", "a;b;c", 0), 0);
    EXPECT_EQ(ATNEXT("", "abc"), 0);
}

TEST(StringFunctions, JoinAndToNumber) {
    // The separator follows every item, the last one included.
    EXPECT_EQ(JOIN(texts({"a", "b", "c"}), ","), "a,b,c,");
    EXPECT_EQ(JOIN(texts({"a", "b"})), "ab");
    EXPECT_EQ(JOIN(Value::array()), "");

    // Leading blanks are skipped and the source's decimals are kept; text that is not a number,
    // dates and nil all give integer 0.
    EXPECT_EQ(TONUMBER(Value::text(" 12.50")), Value::number(12.5));
    EXPECT_EQ(TONUMBER(Value::text("abc")), Value::integer(0));
    EXPECT_EQ(TONUMBER(Value::logical(true)), Value::integer(1));
    EXPECT_EQ(TONUMBER(Value::logical(false)), Value::integer(0));
    EXPECT_EQ(TONUMBER(Value::number(3.25, 10, 2)).decimals(), 2);
    EXPECT_EQ(TONUMBER(Value::date(100)), Value::integer(0));
    EXPECT_EQ(TONUMBER(Value()), Value::integer(0));
}

TEST(StringFunctions, NumericPictures) {
    struct {
        int length, decimals;
        const char* flags;
        const char* picture;
    } cases[] = {
        {4, 0, "E", "@E 9,999"},
        {10, 2, "E", "@E 9,999,999.99"},
        {14, 2, "E", "@E 99,999,999,999.99"},
        {5, 0, "", "99,999"},
        {1, 0, "E", "@E 9"},
        {3, 0, "E", "@E 9999"},  // the comma left in front by a full group becomes a digit
        {9, 2, "E", "@E 9999,999.99"},
        {3, 2, "E", "@E .99"},
        {0, 0, "E", "@E "},
        {7, 1, "EZ", "@EZ 99,999.9"},
    };
    // Integer digits are the length minus the decimals, minus one more for the point when there
    // are decimals. For 9 and 2 that gives 6 digits, grouped as ,999,999; the leading comma
    // becomes a 9, so the picture is 9999,999.99. Any flags follow @ and a blank.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        EXPECT_EQ(SMARTPICT(c.length, c.decimals, c.flags), c.picture);
    }
    // With no arguments, the picture is the one for length 4, no decimals and flag E.
    EXPECT_EQ(SMARTPICT(), "@E 9,999");
}
