// Tax ids, bank accounts and IBANs: every message the checks can give, with
// real account numbers whose digits are published by the banks.
#include "shell/idcheck.h"

#include <gtest/gtest.h>

#include "core/interaction.h"
#include "core/text.h"

using namespace tallyra;

namespace {
// One validation case. The function is expected to return true exactly when message is empty.
struct CheckCase {
    const char* input;
    const char8_t* message;  // u8"" when valid
};
}  // namespace

// The letter follows the number's remainder by 23: "23" leaves 0 and gives T, and "00000001"
// leaves 1 and gives R. A trailing letter and leading spaces are ignored.
TEST(TaxId, LetterOfTheLeadingNumber) {
    EXPECT_EQ(LETRANIF("12345678"), "Z");
    EXPECT_EQ(LETRANIF("12345678Z"), "Z");
    EXPECT_EQ(LETRANIF("87654321"), "X");
    EXPECT_EQ(LETRANIF("00000001"), "R");
    EXPECT_EQ(LETRANIF("23"), "T");
    EXPECT_EQ(LETRANIF("  12345678"), "Z");
    // Zero, a non-numeric start and an empty string all give a space, which is also the letter the
    // zero case is later told it should have.
    EXPECT_EQ(LETRANIF("00000000"), " ");
    EXPECT_EQ(LETRANIF("X1234567"), " ");
    EXPECT_EQ(LETRANIF(""), " ");
    // Longer than any machine number still gives the right letter: 10^20 mod 23 = 3.
    EXPECT_EQ(LETRANIF("100000000000000000000"), "A");
}

// Each run presets message to "leftover" so a valid input is seen to clear it. Passing false for
// the third argument keeps failures silent and writes the text into message instead.
TEST(TaxId, EveryMessageAndAnswer) {
    const CheckCase cases[] = {
        {"12345678Z", u8""},
        {" 12345678Z ", u8""},
        {"87654321X", u8""},
        {"1R", u8""},
        {"", u8"NIF en blanco no válido"},
        {"   ", u8"NIF en blanco no válido"},
        {"X1234567L", u8"NIF erroneo, todas las posiciones han de ser numéricas excepto la última"},
        {"1234 5678Z", u8"NIF erroneo, todas las posiciones han de ser numéricas excepto la última"},
        {"12345678", u8"NIF erroneo, la última posición debe ser una letra (Z)"},
        {"12345678-", u8"NIF erroneo, la última posición debe ser una letra (Z)"},
        {"12345678z", u8"NIF erroneo, la letra debería ser la 'Z'"},
        {"12345678A", u8"NIF erroneo, la letra debería ser la 'Z'"},
        {"00000000T", u8"NIF erroneo, la letra debería ser la ' '"},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.input);
        std::string expected = ansi(c.message);
        std::string message = "leftover";
        EXPECT_EQ(CHKNIF(c.input, &message, false), expected.empty());
        EXPECT_EQ(message, expected);
    }
}

// By default a failure is shown as a warning titled "Error de validación".
TEST(TaxId, ShownFailuresUseTheMessageAsTitle) {
    ScopedRecordingInteraction rec;
    EXPECT_FALSE(CHKNIF("12345678z"));
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].kind, "warning");
    EXPECT_EQ(rec.messages[0].title, ansi(u8"Error de validación"));
    EXPECT_EQ(rec.messages[0].text, ansi(u8"NIF erroneo, la letra debería ser la 'Z'"));

    // When a variable is passed with showing left on, its content becomes the title of the shown
    // failure.
    std::string title = "Terceros";
    EXPECT_FALSE(CHKNIF("", &title));
    EXPECT_EQ(rec.messages.back().title, "Terceros");
    EXPECT_EQ(title, "Terceros");  // shown failures leave the variable alone

    // A valid id shows nothing, so the count stays at two.
    EXPECT_TRUE(CHKNIF("12345678Z", &title));
    EXPECT_EQ(rec.messages.size(), 2u);
}

// Each case gives bank, branch and account, and expects the two control digits CALCULADC computes
// from them.
TEST(BankAccount, ControlDigits) {
    struct {
        const char *bank, *branch, *account, *dc;
    } cases[] = {
        {"2100", "0418", "0200051332", "45"},
        {"2100", "0813", "0123456789", "61"},
        {"0049", "1500", "1234567892", "05"},
        {"0182", "2370", "0201234567", "44"},
        {"0081", "0200", "0000000001", "25"},
        {"0000", "0000", "0000000000", "00"},  // 11 folds to 0 on both sides
        {"0000", "0002", "0000000002", "11"},  // 10 folds to 1 on both sides
        {"21A0", "0418", "02X0051332", "45"},  // a non-digit weighs as 0
        {"2100", "04", "0200051332", "05"},    // missing positions weigh as 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.bank) + " " + c.branch + " " + c.account);
        EXPECT_EQ(CALCULADC(c.bank, c.branch, c.account), c.dc);
    }
}

// The cases fix the order of checks. With bank "21" and a blank branch, the blank branch is
// reported instead of the short bank, so every blank check runs before any length check. Length
// checks then run before the digits-only checks. A non-numeric DC such as "4X" is reported as a
// wrong control digit rather than as non-numeric.
TEST(BankAccount, EveryMessageAndAnswer) {
    struct {
        const char *bank, *branch, *dc, *account;
        const char8_t* message;
    } cases[] = {
        {"2100", "0418", "45", "0200051332", u8""},
        {"0049", "1500", "05", "1234567892", u8""},
        {"", "0418", "45", "0200051332", u8"Banco en blanco no válido"},
        {"  ", "", "", "", u8"Banco en blanco no válido"},
        {"21", "    ", "45", "0200051332", u8"Oficina bancaria en blanco no válido"},
        {"21", "04", "45", "", u8"Cuenta bancaria en blanco no válido"},
        {"210", "0418", "45", "0200051332", u8"El código de banco ha de tener 4 caracteres"},
        {"2100", "04180", "45", "0200051332", u8"El código de oficina bancaria ha de tener 4 caracteres"},
        {"2100", "0418", "", "0200051332", u8"El código de DC bancario ha de tener 2 caracteres"},
        {"2100", "0418", "45", "020005133", u8"El código de cuenta bancaria ha de tener 10 caracteres"},
        {"21O0", "0418", "45", "0200051332", u8"Banco erroneo, todas las posiciones han de ser numéricas"},
        {"2100", "04 8", "45", "0200051332", u8"Oficina bancaria erronea, todas las posiciones han de ser numéricas"},
        {"2100", "0418", "45", "020005133-", u8"Cuenta bancaria erronea, todas las posiciones han de ser numéricas"},
        {"2100", "0418", "54", "0200051332", u8"Dígito de control bancario erroneo, debería ser '45'"},
        {"2100", "0418", "4X", "0200051332", u8"Dígito de control bancario erroneo, debería ser '45'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.bank) + "|" + c.branch + "|" + c.dc + "|" + c.account);
        std::string expected = ansi(c.message);
        std::string message = "leftover";
        EXPECT_EQ(CHKBCOCUENTA(c.bank, c.branch, c.dc, c.account, &message, false), expected.empty());
        EXPECT_EQ(message, expected);
    }
}

// IBANDIG takes the account's parts and a country, and returns the two IBAN check digits as text.
TEST(Iban, CheckDigits) {
    struct {
        const char *bank, *branch, *account, *country, *digits;
    } cases[] = {
        {"2100", "0418", "0200051332", "ES", "91"},
        {"2100", "0813", "0123456789", "ES", "79"},
        {"0049", "1500", "1234567892", "ES", "60"},
        {"0182", "2370", "0201234567", "ES", "80"},
        {"2100", "0418", "0000000001", "ES", "04"},  // leading zero kept
        {"2100", "0418", "0000000026", "ES", "97"},
        {"0000", "0000", "0000000000", "ES", "82"},
        {"2100", "0418", "0200051332", "ESXX", "91"},  // only the first two letters count
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.bank) + " " + c.branch + " " + c.account);
        EXPECT_EQ(IBANDIG(c.bank, c.branch, c.account, c.country), c.digits);
    }
    // With no country given, the result matches the "ES" case.
    EXPECT_EQ(IBANDIG("2100", "0418", "0200051332"), "91");
    // The typed control digits play no part: the computed ones are used.
    EXPECT_NE(IBANDIG("2100", "0418", "0200051332", "FR"), "91");
}

// The prefix is the country code followed by the check digits. A trailing space is tolerated, and
// a prefix missing its digits is told which digits were expected.
TEST(Iban, EveryMessageAndAnswer) {
    struct {
        const char *prefix, *dc;
        const char8_t* message;
    } cases[] = {
        {"ES91", "45", u8""},
        {"ES91 ", "45", u8""},
        {"", "45", u8"No ha indicado el código de Pais en las dos primeras posiciones del IBAN"},
        {"  ", "45", u8"No ha indicado el código de Pais en las dos primeras posiciones del IBAN"},
        {"ES", "45", u8"Dígito de control IBAN inválido. Deberia ser: 91"},
        {"ES19", "45", u8"Dígito de control IBAN inválido. Deberia ser: 91"},
        {"ES91", "54", u8"Dígito de control bancario erroneo, debería ser '45'"},  // the account is checked first
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix);
        std::string expected = ansi(c.message);
        std::string message = "leftover";
        EXPECT_EQ(CHKIBAN(c.prefix, "2100", "0418", c.dc, "0200051332", &message, false), expected.empty());
        EXPECT_EQ(message, expected);
    }
}

// Prefix failures go into the variable even with showing on, and nothing is displayed.
TEST(Iban, PrefixFailuresOnlySetTheMessageEvenWhenShowing) {
    ScopedRecordingInteraction rec;
    std::string message = "Bancos";
    EXPECT_FALSE(CHKIBAN("ES", "2100", "0418", "45", "0200051332", &message));
    EXPECT_TRUE(rec.messages.empty());
    EXPECT_EQ(message, ansi(u8"Dígito de control IBAN inválido. Deberia ser: 91"));

    // An account failure is shown, titled by the variable, which keeps its text.
    message = "Bancos";
    EXPECT_FALSE(CHKIBAN("ES91", "2100", "0418", "54", "0200051332", &message));
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].title, "Bancos");
    EXPECT_EQ(message, "Bancos");

    EXPECT_TRUE(CHKIBAN("ES91", "2100", "0418", "45", "0200051332", &message));
    EXPECT_EQ(message, "Bancos");
    // With no variable passed, a blank prefix just returns false.
    EXPECT_FALSE(CHKIBAN("", "2100", "0418", "45", "0200051332"));  // no variable: nothing to set, nothing shown
    EXPECT_EQ(rec.messages.size(), 1u);
}

TEST(TaxId, DigitsOnly) {
    // An empty string counts as all digits. Spaces and signs do not.
    EXPECT_TRUE(ISSTRNUM(""));
    EXPECT_TRUE(ISSTRNUM("0123456789"));
    EXPECT_FALSE(ISSTRNUM("12 3"));
    EXPECT_FALSE(ISSTRNUM("-1"));
    EXPECT_FALSE(ISSTRNUM("\xB2"));  // superscript two is no digit
}
