/*
 * Checks the text forms of Value: how valueText writes each type, and how numberFromText reads a
 * number from the front of a text. It also checks how ARRAY2STRING joins an array with optional
 * type tags and how STRING2ARRAY splits the result and reads it back. The round-trip test ties
 * writer and reader together across three separators, so a change to one must keep the other in
 * step.
 */
#include "shell/typedtext.h"

#include <gtest/gtest.h>

#include "core/date.h"
#include "core/text.h"

using namespace tallyra;

namespace {
// Flattens an array Value into the text of each item, so whole lists compare in one expectation.
std::vector<std::string> texts(const Value& array) {
    std::vector<std::string> out;
    for (const Value& v : array.items()) out.push_back(v.asText());
    return out;
}
}  // namespace

// Numbers drop trailing zeros and round to their declared decimals: 12.0 with 2 decimals gives 12,
// and 2.675 gives 2.68. A negative zero prints as 0. Timestamps carry milliseconds, so 45296789 ms
// is 12 h, 34 min, 56 s and 789 ms. Arrays have no text form and give an empty string.
TEST(TypedText, ValueTexts) {
    struct {
        Value value;
        const char* text;
    } cases[] = {
        {Value::integer(12), "12"},
        {Value::integer(-7, 10), "-7"},
        {Value::number(12.5, 10, 2), "12.5"},
        {Value::number(12.0, 10, 2), "12"},
        {Value::number(2.675, 10, 2), "2.68"},
        {Value::number(0.1 + 0.2), "0.3"},
        {Value::number(-0.0001), "-0.0001"},
        {Value::number(1234567.891), "1234567.891"},
        {Value::number(-0.0, 0, 2), "0"},
        // Longer than a line of digits: written whole.
        {Value::number(1e70), "10000000000000000725314363815292351261583744096465219555182101554790400"},
        {Value::logical(true), ".T."},
        {Value::logical(false), ".F."},
        {Value::date(dayNumber(2024, 2, 29)), "2024.02.29"},
        {Value::emptyDate(), "    .  .  "},
        {Value::timestamp(dayNumber(2024, 2, 29), 45296789), "2024.02.29 12:34:56.789"},
        {Value(), "NIL"},
        {Value::text(" a b "), " a b "},
        {Value::array({Value::integer(1)}), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(valueText(c.value), c.text);
    }
}

TEST(TypedText, NumbersFromText) {
    struct {
        const char* text;
        double value;
        int decimals;
    } cases[] = {
        {"12", 12, 0},      {"  -12.50", -12.5, 2}, {"+3", 3, 0},  {".5", 0.5, 1},
        {"7abc", 7, 0},     {"1.2.3", 1.2, 1},      {"", 0, 0},    {"abc", 0, 0},
        {"1e5", 1, 0},      {"123456789012.34", 123456789012.34, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Value v = numberFromText(c.text);
        ASSERT_TRUE(v.isNumber());
        EXPECT_DOUBLE_EQ(v.asNumber(), c.value);
        // Integers report no decimals, so they are compared as 0.
        EXPECT_EQ(v.isInteger() ? 0 : v.decimals(), c.decimals);
    }
}

TEST(TypedText, WritesTypedAndUntyped) {
    Value values = Value::array({Value::text("a"), Value::integer(5), Value::date(dayNumber(2023, 1, 2)),
                                 Value::logical(true), Value()});
    // In typed form each item becomes ~letter~ plus its text, joined by CRLF by default with no
    // separator after the last; passing false drops the tags.
    EXPECT_EQ(ARRAY2STRING(values), "~C~a\r\n~N~5\r\n~D~2023.01.02\r\n~L~.T.\r\n~U~NIL");
    EXPECT_EQ(ARRAY2STRING(values, ";", false), "a;5;2023.01.02;.T.;NIL");
    EXPECT_EQ(ARRAY2STRING(Value::array({Value::text("a"), Value::text("b")}), ",", false), "a,b");
    EXPECT_EQ(ARRAY2STRING(Value::array(), ","), "");
    // A value that is not an array gives an empty string, as an empty array does.
    EXPECT_EQ(ARRAY2STRING(Value::text("a")), "");
}

TEST(TypedText, RoundTripOfEveryValueType) {
    const std::vector<Value> values = {
        Value::text("Compa\xF1" "ia, S.L."),
        Value::text(""),
        Value::integer(0),
        Value::integer(-1234567890123),
        Value::number(1234.5, 12, 2),
        Value::number(-0.25),
        Value::date(dayNumber(2024, 2, 29)),
        Value::date(dayNumber(1900, 2, 28)),
        Value::emptyDate(),
        Value::logical(true),
        Value::logical(false),
    };
    // Each separator, including the three-character #;#, must bring every value back with the same
    // type letter and an equal value.
    for (std::string_view sep : {std::string_view("\r\n"), std::string_view("|"), std::string_view("#;#")}) {
        SCOPED_TRACE(std::string(sep));
        Value back = STRING2ARRAY(ARRAY2STRING(values, sep), sep);
        ASSERT_EQ(back.items().size(), values.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(back.items()[i].typeLetter(), values[i].typeLetter());
            EXPECT_EQ(back.items()[i], values[i]);
        }
    }
    // Nil and timestamps have no typed reading: they come back as their text.
    Value back = STRING2ARRAY(ARRAY2STRING(Value::array({Value(), Value::timestamp(dayNumber(2024, 1, 1), 0)})));
    EXPECT_EQ(texts(back), (std::vector<std::string>{"NIL", "2024.01.01 00:00:00.000"}));
}

TEST(TypedText, Splitting) {
    struct {
        const char* text;
        const char* separator;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a,,b", ",", {"a", "", "b"}},
        {"a,b,", ",", {"a", "b", ""}},
        {",", ",", {"", ""}},
        {"", ",", {}},
        {"abc", ",", {"abc"}},
        {"a\r\nb\r\n", "\r\n", {"a", "b"}},
        {"a\r\n\r\nb", "\r\n", {"a", "", "b"}},
        {"\r\n", "\r\n", {""}},
        {"a\r\nb", ",", {"a\r\nb"}},
        {"Urgente,Revisar", ",", {"Urgente", "Revisar"}},
    };
    // A trailing comma adds an empty last piece, but a single trailing CRLF does not: a\r\nb\r\n
    // splits into two pieces, and \r\n alone into one empty piece. An empty text gives no pieces
    // at all.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.separator);
        EXPECT_EQ(texts(STRING2ARRAY(c.text, c.separator)), c.pieces);
    }
}

TEST(TypedText, ReadingTypedPieces) {
    // -12.50 keeps 2 decimals, an impossible month turns the date into the empty date, and only
    // upper-case .T. reads as true. An unknown letter keeps the text after its tag, and an empty
    // ~C~ gives empty text.
    Value v = STRING2ARRAY("~N~-12.50|~D~2024.13.01|~L~.t.|~L~.T.|~X~raw|~C~|", "|");
    const std::vector<Value>& items = v.items();
    ASSERT_EQ(items.size(), 7u);
    EXPECT_DOUBLE_EQ(items[0].asNumber(), -12.5);
    EXPECT_EQ(items[0].decimals(), 2);
    EXPECT_TRUE(items[1].isEmptyDate());  // not a date
    EXPECT_EQ(items[2], Value::logical(false));
    EXPECT_EQ(items[3], Value::logical(true));
    EXPECT_EQ(items[4], Value::text("raw"));
    EXPECT_EQ(items[5], Value::text(""));
    EXPECT_EQ(items[6], Value::text(""));  // the trailing empty piece
    // Only the first piece decides whether the list is typed.
    EXPECT_EQ(texts(STRING2ARRAY("a|~N~1", "|")), (std::vector<std::string>{"a", "~N~1"}));
}
