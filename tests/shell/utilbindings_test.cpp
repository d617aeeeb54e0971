/*
 * Tests the table of utility functions that scripts call by name. Each test looks a function up
 * with findUtilityFunction and calls it through the local call helper with a vector of Value
 * arguments. Arguments wrapped with Value::ref let a function write back into the caller's
 * variable. Missing trailing arguments fall back to the function's own defaults. Any message box
 * is captured by ScopedRecordingInteraction instead of being shown.
 */
#include "shell/utilbindings.h"

#include <gtest/gtest.h>

#include <set>

#include "core/date.h"
#include "core/interaction.h"
#include "core/text.h"

using namespace tallyra;

namespace {
// Throws instead of returning a nil Value, so a misspelt name fails the test loudly rather than
// showing up as a wrong result.
Value call(std::string_view name, std::vector<Value> args = {}) {
    const UtilityFunction* f = findUtilityFunction(name);
    if (!f) throw std::runtime_error("no function " + std::string(name));
    return f->call(args);
}
Value t(const char* s) { return Value::text(s); }
}  // namespace

// Checks that no two entries share a name and that lookup returns the very entry in the table, not
// an equal copy. A lower-case spelling of an existing name is not found.
TEST(UtilityBindings, NamesAreUniqueAndFound) {
    std::set<std::string_view> names;
    for (const UtilityFunction& f : utilityFunctions()) {
        EXPECT_TRUE(names.insert(f.name).second) << f.name;
        EXPECT_EQ(findUtilityFunction(f.name), &f);
    }
    EXPECT_EQ(findUtilityFunction("chknif"), nullptr);
    EXPECT_EQ(findUtilityFunction("NOSUCH"), nullptr);
}

TEST(UtilityBindings, MessageVariableByReference) {
    ScopedRecordingInteraction rec;
    auto cell = std::make_shared<Value>();
    // With false as the third argument, CHKNIF stays silent: the error text lands in the
    // referenced cell and no message is recorded.
    EXPECT_EQ(call("CHKNIF", {t("12345678z"), Value::ref(cell), Value::logical(false)}), Value::logical(false));
    EXPECT_EQ(*cell, Value::text(ansi(u8"NIF erroneo, la letra debería ser la 'Z'")));
    EXPECT_TRUE(rec.messages.empty());

    // Shown: a nil variable titles the box with the default.
    *cell = Value();
    EXPECT_EQ(call("CHKBCOCUENTA", {t("2100"), t("0418"), t("54"), t("0200051332"), Value::ref(cell)}),
              Value::logical(false));
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].title, ansi(u8"Error de validación"));

    *cell = t("IBAN");
    EXPECT_EQ(call("CHKIBAN", {t("ES"), t("2100"), t("0418"), t("45"), t("0200051332"), Value::ref(cell)}),
              Value::logical(false));
    // This is the same 91 that IBANDIG returns for this account. Prefixed as "ES91" in the next
    // call, the check passes.
    EXPECT_EQ(*cell, Value::text(ansi(u8"Dígito de control IBAN inválido. Deberia ser: 91")));
    // Passed by value, the variable cannot change and nothing breaks.
    EXPECT_EQ(call("CHKIBAN", {t("ES91"), t("2100"), t("0418"), t("45"), t("0200051332"), t("x"), Value::logical(false)}),
              Value::logical(true));
}

TEST(UtilityBindings, DefaultsForMissingArguments) {
    EXPECT_EQ(call("IBANDIG", {t("2100"), t("0418"), t("0200051332")}), t("91"));
    // With no arguments SMARTPICT gives a four-digit picture. With 10 and 2 it groups thousands
    // with commas and adds two decimals.
    EXPECT_EQ(call("SMARTPICT"), t("@E 9,999"));
    EXPECT_EQ(call("SMARTPICT", {Value::integer(10), Value::integer(2)}), t("@E 9,999,999.99"));
    EXPECT_EQ(call("DTOSSEP", {Value::emptyDate()}), t(" - - "));
    EXPECT_EQ(call("AVALUE", {Value::array(), Value::integer(1)}), t(""));
    // "a" first appears in "banana" at 1-based position 2 and appears three times in all. With a
    // third argument, ATCOUNT returns a logical instead of the count.
    EXPECT_EQ(call("ATNEXT", {t("a"), t("banana")}), Value::integer(2));
    EXPECT_EQ(call("ATCOUNT", {t("a"), t("banana")}), Value::integer(3));
    EXPECT_EQ(call("ATCOUNT", {t("a"), t("banana"), Value::integer(3)}), Value::logical(true));
    // 29 February has no counterpart in 2023, so forcing the year yields an empty date rather than
    // an error.
    EXPECT_EQ(call("FORCEYEAR", {Value::date(dayNumber(2024, 2, 29)), Value::integer(2023)}), Value::emptyDate());
    EXPECT_EQ(call("LASTDAY", {Value::date(dayNumber(2024, 2, 1)), Value::logical(true)}),
              Value::date(dayNumber(2024, 2, 29)));
    EXPECT_EQ(call("FIRSTDAYYEAR", {Value::integer(2024)}), Value::date(dayNumber(2024, 1, 1)));

    // Round trip: serialising [3, "x"] and parsing it back keeps the element count and the integer
    // type of the first item.
    Value list = call("STRING2ARRAY", {call("ARRAY2STRING", {Value::array({Value::integer(3), t("x")})})});
    ASSERT_EQ(list.items().size(), 2u);
    EXPECT_EQ(list.items()[0], Value::integer(3));
    // With "," as separator and false as third argument, the items are joined as a bare "a,b".
    EXPECT_EQ(call("ARRAY2STRING", {Value::array({t("a"), t("b")}), t(","), Value::logical(false)}), t("a,b"));
}
