// The extra SQL functions and the locale collations, through a connection.
#include <regex>

#include "core/date.h"
#include "core/text.h"
#include "storage/collations.h"
#include "storage/sqlfunctions.h"
#include "storage_fixture.h"

namespace tallyra {
namespace {

class SqlFunctions : public ::testing::Test {
protected:
    void SetUp() override {
        // Errors are not displayed because the cases below feed the functions bad input on
        // purpose.
        ds.lDisplayErrors = false;
        // Keeps the date setting the program uses for the functions' string handling.
        ds.lDateAsString = true;
        // An in-memory database is enough because only functions and collations are exercised,
        // with no tables of their own.
        ASSERT_TRUE(ds.Connect(":memory:"));
    }
    // The result as SQL writes it, so the type shows: 'text', 12, NULL.
    std::string quoted(const std::string& expr) { return ds.QueryValue("SELECT quote(" + expr + ")").asText(); }
    XSQLiteDataSource ds;
};

TEST_F(SqlFunctions, DateFunctions) {
    // Under the default date setting a two-digit year such as 18 is read as 1918. The
    // run-time-settings test shows a different setting reading it as 2018.
    const std::string y1918 = std::to_string(dayNumber(1918, 12, 31));
    // The cases show that ctod accepts day-month-year or year-month-day with '-' or '/', a
    // trailing space, and a time after the date. It rejects dots, an unpadded day, an impossible
    // date, a three-digit year, a blank in the month, a number or NULL. Every rejected input
    // yields -2415019, and dtoc of -2415019 gives the blank mask. The blank month field '1 ' reads
    // as 10, while year() refuses a text with a time attached.
    const std::pair<const char*, std::string> cases[] = {
        {"ctod('31-12-18')", y1918},
        {"ctod('31/12/18')", y1918},
        {"ctod('31-12-18 ')", y1918},
        {"ctod('31-12-2018')", "43465"},
        {"ctod('2018/12/31')", "43465"},
        {"ctod('2018-12-31')", "43465"},
        {"ctod('2018-12-31 10:00')", "43465"},
        {"ctod('31.12.2018')", "-2415019"},
        {"ctod('2018-12-3')", "-2415019"},
        {"ctod('31-04-2018')", "-2415019"},
        {"ctod('31-12-201')", "-2415019"},
        {"ctod('2018-1 -31')", "-2415019"},
        {"ctod(43465)", "-2415019"},
        {"ctod(NULL)", "-2415019"},
        {"dtoc(43190)", "'31-03-2018'"},
        {"dtoc(43190.9)", "'31-03-2018'"},
        {"dtoc('2018-03-31')", "'31-03-2018'"},
        {"dtoc('2018/03/31')", "'  -  -    '"},
        {"dtoc('2018-02-30')", "'  -  -    '"},
        {"dtoc(NULL)", "'  -  -    '"},
        {"dtoc(-2415019)", "'  -  -    '"},
        {"dtoc(x'00')", "'  -  -    '"},
        {"year('2018-03-31')", "2018"},
        {"month('2018-  -31')", "0"},
        {"month('2018-1 -31')", "10"},
        {"year('2018-03-31 10:00')", "0"},
        {"year(0)", "1899"},
        {"day(43190)", "31"},
        {"month(-2415019)", "0"},
        {"year(NULL)", "0"},
        {"quarter('2018-12-31')", "4"},
        {"quarter(43190)", "1"},
        {"quarter('2018-  -31')", "0"},
        {"quarter(NULL)", "0"},
        {"datediff('2018-03-31', '2018-03-01')", "30"},
        {"datediff(43190, '2018-03-01')", "30"},
        {"datediff('2018-03-01', 43190)", "-30"},
        {"datediff('2018-03-31', NULL)", "0"},
        {"datediff(-2415019, 43190)", "0"},
        {"datediff('2018/03/31', '2018-03-01')", "0"},
    };
    // Each expected value is in quote() form, so a text result that looked like a number would not
    // match.
    for (const auto& [expr, expected] : cases) {
        SCOPED_TRACE(expr);
        EXPECT_EQ(quoted(expr), expected);
    }
    std::string now = ds.QueryValue("SELECT local_timestamp()").asText();
    // Only the shape of the local timestamp is checked, since its value changes from run to run.
    EXPECT_TRUE(std::regex_match(now, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"))) << now;
}

TEST_F(SqlFunctions, DateFunctionsFollowTheRunTimeSettings) {
    // The date format is global, so it is saved here and put back below to keep the other tests
    // unaffected. The EXPECTs between do not abort the test, so the restore always runs.
    DateFormat saved = sqlDateFormat();
    setSqlDateFormat({"mm/dd/yyyy", 2000});
    // The month/day/year form with 2000 turns the same day number into '03/31/2018' and reads the
    // year '18' as 2018.
    EXPECT_EQ(quoted("dtoc(43190)"), "'03/31/2018'");
    EXPECT_EQ(quoted("ctod('12/31/18')"), std::to_string(dayNumber(2018, 12, 31)));
    setSqlDateFormat(saved);
}

TEST_F(SqlFunctions, TextAndNumberFunctions) {
    // The cases show several rules. concat drops NULLs and turns numbers into text. lpad cuts an
    // over-long text, keeping its left end. The pad text is repeated and cut to fit, so 'ab'
    // padded to 7 with 'xyz' becomes 'xyzxy' followed by 'ab'. A NULL or empty pad means spaces, a
    // negative length gives '', and a length given as text is accepted. least and greatest keep
    // the first of equal values and give NULL if any argument is NULL; with mixed types the result
    // depends on the argument order. floor rounds toward minus infinity, reads numeric text,
    // treats NULL and non-numbers as 0, ignores extra arguments, and gives -2147483648 for
    // anything below that or above the 32-bit range.
    const std::pair<const char*, const char*> cases[] = {
        {"concat('a', NULL, 1, '')", "'a1'"},
        {"concat(NULL)", "''"},
        {"concat()", "''"},
        {"concat(1.5, 'x', 2)", "'1.5x2'"},
        {"lpad('7', 3, '0')", "'007'"},
        {"lpad('abcdef', 3)", "'abc'"},
        {"rpad('ab', 5, 'xy')", "'abxyx'"},
        {"lpad('ab', 7, 'xyz')", "'xyzxyab'"},
        {"rpad(NULL, 2)", "'  '"},
        {"lpad('ab', 4, NULL)", "'  ab'"},
        {"lpad('ab', 4, '')", "'  ab'"},
        {"lpad('ab', -1)", "''"},
        {"rpad('ab', '3')", "'ab '"},
        {"lpad('ab')", "NULL"},
        {"least(3, '10')", "'10'"},
        {"least('10', 3)", "3"},
        {"greatest(2, 2.0)", "2"},
        {"greatest(2.0, 2)", "2.0"},
        {"greatest(NULL, 1)", "NULL"},
        {"greatest(1, NULL)", "NULL"},
        {"greatest()", "NULL"},
        {"least()", "NULL"},
        {"greatest('b', 'a', 'c')", "'c'"},
        {"least(2.5, 1, 7)", "1"},
        {"greatest(7)", "7"},
        {"floor(-2.5)", "-3"},
        {"floor('7.9')", "7"},
        {"floor(NULL)", "0"},
        {"floor('abc')", "0"},
        {"floor()", "NULL"},
        {"floor(7.5, 99)", "7"},
        {"floor(1e12)", "-2147483648"},
        {"floor(-2147483648.5)", "-2147483648"},
    };
    for (const auto& [expr, expected] : cases) {
        SCOPED_TRACE(expr);
        EXPECT_EQ(quoted(expr), expected);
    }
    // A pad longer than SQLite allows is an error, not an exhausted machine.
    EXPECT_FALSE(ds.Execute("SELECT lpad('a', 5000000000)"));
}

TEST(LocaleCollation, SpanishOrderAccentsSecondCaseLast) {
    // ansi turns each UTF-8 literal into the single-byte text the collation compares.
    auto a = [](const char8_t* s) { return ansi(s); };
    using enum LocaleCase;
    // Ñ is a letter of its own between n and o.
    EXPECT_LT(compareLocaleAnsi(a(u8"nube"), a(u8"ñu"), Ignore), 0);
    EXPECT_LT(compareLocaleAnsi(a(u8"ñu"), a(u8"oso"), Ignore), 0);
    EXPECT_LT(compareLocaleAnsi(a(u8"ábaco"), a(u8"abad"), Ignore), 0);  // letters first
    EXPECT_LT(compareLocaleAnsi(a(u8"abaco"), a(u8"ábaco"), Ignore), 0);  // then accents
    EXPECT_EQ(compareLocaleAnsi(a(u8"ÁRBOL"), a(u8"árbol"), Ignore), 0);
    // Under Respect, lower case sorts before upper case only when the letters and accents are
    // otherwise equal.
    EXPECT_LT(compareLocaleAnsi(a(u8"árbol"), a(u8"Árbol"), Respect), 0);  // case last
    // Case is only the last tie-breaker: the letters of 'arbol' and 'arco' already decide the
    // order.
    EXPECT_LT(compareLocaleAnsi(a(u8"Árbol"), a(u8"arco"), Respect), 0);
    EXPECT_EQ(compareLocaleAnsi("same", "same", Respect), 0);
}

TEST_F(SqlFunctions, CollationsOrderRows) {
    ASSERT_TRUE(ds.Execute("CREATE TABLE n(s TEXT)"));
    for (const char8_t* s : {u8"Oso", u8"ñu", u8"Ñandú", u8"nube", u8"Ábaco", u8"abad", u8"zapato", u8"ÁRBOL", u8"árbol"})
        ASSERT_TRUE(ds.Execute("INSERT INTO n VALUES(?)", Params{Value::text(ansi(s))}));
    std::vector<std::string> order;
    // Rows are turned back to UTF-8 so they compare with the literals below.
    for (const Row& r : ds.QueryArray("SELECT s FROM n ORDER BY s COLLATE WinLocaleAnsiCase")) order.push_back(toUtf8(r[0].asText()));
    EXPECT_EQ(order, (std::vector<std::string>{"Ábaco", "abad", "árbol", "ÁRBOL", "nube", "Ñandú", "ñu", "Oso", "zapato"}));
    // Nine rows give eight distinct values, because ÁRBOL and árbol are equal when case is
    // ignored.
    EXPECT_EQ(ds.QueryValue("SELECT count(DISTINCT s COLLATE WinLocaleAnsiNoCase) FROM n").asInteger(), 8);
    EXPECT_EQ(ds.QueryValue("SELECT ? = ? COLLATE WinLocaleAnsiNoCase", {Value::text(ansi(u8"ÁRBOL")), Value::text(ansi(u8"árbol"))})
                  .asInteger(),
              1);
}

}  // namespace
}  // namespace tallyra
