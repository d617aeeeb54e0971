// Statement texts: the builder's literals, date literal rewriting and the
// reading of a SELECT's FROM clause.
#include <gtest/gtest.h>

#include "core/date.h"
#include "core/error.h"
#include "storage/selectshape.h"
#include "storage/sqltext.h"

namespace tallyra {
namespace {

TEST(StatementBuilder, WritesEachValueAsALiteral) {
    const std::int32_t d = dayNumber(2018, 3, 31);
    struct Case {
        const char* tmpl;
        std::vector<Value> values;
        const char* expected;
    };
    // Each ? becomes a literal. Quotes are doubled, and %?% puts the wildcards inside the quotes,
    // except for NULL, which stays bare. Numbers take their shortest form, so 2.0 is written as 2.
    // Logicals become 1 and 0. Dates become ISO text, and an empty date becomes NULL. A timestamp
    // of 3723000 ms is 1 h 2 min 3 s, hence 01:02:03. A ? inside quotes, comments or double-quoted
    // names is left alone, which also keeps injected text inside its literal.
    const Case cases[] = {
        {"a = ?", {Value::text("O'Neil")}, "a = 'O''Neil'"},
        {"a LIKE %?%", {Value::text("ab")}, "a LIKE '%ab%'"},
        {"a LIKE ?%", {Value::text("4")}, "a LIKE '4%'"},
        {"a LIKE %?", {Value::integer(43)}, "a LIKE '%43'"},
        {"a LIKE %?%", {Value()}, "a LIKE NULL"},
        {"?, ?, ?, ?", {Value::integer(-7), Value::number(0.1), Value::number(2.0), Value::number(1e20)}, "-7, 0.1, 2, 1e+20"},
        {"?, ?", {Value::logical(true), Value::logical(false)}, "1, 0"},
        {"?, ?, ?", {Value::date(d), Value::emptyDate(), Value()}, "'2018-03-31', NULL, NULL"},
        {"?", {Value::timestamp(d, 3723000)}, "'2018-03-31 01:02:03'"},
        {"'?' = ? -- ?\n/* ? */", {Value::text("x")}, "'?' = 'x' -- ?\n/* ? */"},
        {"\"a?\" = ?", {Value::text("'; DROP TABLE t; --")}, "\"a?\" = '''; DROP TABLE t; --'"},
        {"no placeholders", {}, "no placeholders"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tmpl);
        EXPECT_EQ(BuildSqlSt(c.tmpl, c.values), c.expected);
    }
    // A template with more placeholders than values, one with more values than placeholders, and
    // an array value are each rejected with a RuntimeError.
    EXPECT_THROW(BuildSqlSt("? ?", {Value::integer(1)}), RuntimeError);
    EXPECT_THROW(BuildSqlSt("?", {Value::integer(1), Value::integer(2)}), RuntimeError);
    EXPECT_THROW(BuildSqlSt("?", {Value::array()}), RuntimeError);
}

TEST(DateLiterals, OnlyPlainDatesBecomeDayNumbers) {
    // Only a complete, valid, quoted year-month-day with zero-padded fields becomes a day number,
    // and a 'T' suffix is allowed while a space and time is not. The texts that stay as written
    // are an impossible day, an unpadded month, the day-first order, the long text after 'T' and
    // an unterminated quote. A doubled quote does not end the literal early.
    const std::pair<const char*, const char*> cases[] = {
        {"SELECT '2018-03-31'", "SELECT 43190"},
        {"WHERE f >= '2018/03/31' AND g = 'x'", "WHERE f >= 43190 AND g = 'x'"},
        {"SELECT '2018-03-31 10:00'", "SELECT '2018-03-31 10:00'"},
        {"SELECT '2018-03-31T10'", "SELECT 43190"},
        {"SELECT '2018-02-30', '2018-3-31', '31-03-2018'", "SELECT '2018-02-30', '2018-3-31', '31-03-2018'"},
        {"SELECT 'it''s', '1999-12-31'", "SELECT 'it''s', 36525"},
        {"SELECT '2018-03-31Tatextlongerthan31characters'", "SELECT '2018-03-31Tatextlongerthan31characters'"},
        {"SELECT 'unterminated 2018-03-31", "SELECT 'unterminated 2018-03-31"},
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(rewriteDateLiterals(in), out);
    }
}

TEST(SelectShape, ReadsItemsAndFromClause) {
    // The WITH part is skipped, so its FROM q does not appear in the result. The FROM list below
    // comes from the outer query, with the schema prefix and the brackets stripped, the optional
    // AS handled, and both joins and the comma read as separate entries.
    auto s = readSelectShape(
        "WITH x AS (SELECT 1 FROM q) SELECT DISTINCT a.b, c, t.*, count(*) n FROM main.Tabla a "
        "LEFT OUTER JOIN [Otra Tabla] AS t USING (k) NATURAL JOIN (SELECT 1) sub, tres WHERE a.b > 1 ORDER BY 1");
    ASSERT_TRUE(s);
    ASSERT_EQ(s->items.size(), 4u);
    EXPECT_EQ(s->items[0].qualifier, "a");
    EXPECT_EQ(s->items[1].qualifier, "");
    EXPECT_TRUE(s->items[2].star);
    EXPECT_EQ(s->items[2].qualifier, "t");
    EXPECT_FALSE(s->items[3].star);
    ASSERT_EQ(s->from.size(), 4u);
    EXPECT_EQ(s->from[0].table, "Tabla");
    EXPECT_EQ(s->from[0].alias, "a");
    EXPECT_EQ(s->from[1].table, "Otra Tabla");
    EXPECT_EQ(s->from[1].alias, "t");
    // A subquery in FROM has no table name, only its alias.
    EXPECT_EQ(s->from[2].table, "");
    EXPECT_EQ(s->from[2].alias, "sub");
    // With no alias, the table name is what shownName gives.
    EXPECT_EQ(s->from[3].shownName(), "tres");
    // A statement that is not a SELECT gives no shape.
    EXPECT_FALSE(readSelectShape("UPDATE t SET a = 1"));
}

}  // namespace
}  // namespace tallyra
