/*
 * Checks typed identifiers: a tax number's control letter, the two control digits of a 20-digit
 * bank account, and the two IBAN check digits, which follow the mod-97 rule of ISO 13616. CHKIBAN
 * runs CHKBCOCUENTA first, and that calls CALCULADC. IBANDIG rebuilds the account number with
 * CALCULADC's digits before taking the remainder. Each CHK function stops at its first failure,
 * reports it through a ValidationReport, either as a warning through interaction() or as text left
 * in message, and returns false.
 */
#include "shell/idcheck.h"

#include <cstdio>

#include "core/interaction.h"
#include "core/text.h"

namespace tallyra {

namespace {

// An empty value as the pages see it: nothing but blanks.
bool isBlank(std::string_view s) {
    // An empty string counts as blank. Tabs and line breaks count here, though trimSpaces strips
    // only spaces.
    for (char c : s)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    return true;
}

std::string_view trimSpaces(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The number formed by the leading digits (after leading blanks); small pieces only.
long long leadingNumber(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    long long n = 0;
    // Stops at the first non-digit. IBANDIG feeds it at most 8 digits at a time, well within long
    // long.
    for (; i < s.size() && isDigit(s[i]); ++i) n = n * 10 + (s[i] - '0');
    return n;
}

// One CCC control digit: weighted sum of the digits, 11 - sum mod 11, where 10 and 11 fold to 1 and 0.
char controlDigit(std::string_view digits, const int* weights, std::size_t count) {
    // Missing positions count as '0' and non-digits add nothing. For example, office "12345678"
    // sums to 231; 231 mod 11 is 0, so d is 11, which folds to 0.
    int sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        char c = i < digits.size() ? digits[i] : '0';
        if (isDigit(c)) sum += (c - '0') * weights[i];
    }
    int d = 11 - sum % 11;
    // A d of 10 becomes 1 and 11 becomes 0, so the result is always one digit.
    if (d >= 10) d = 11 - d;
    return static_cast<char>('0' + d);
}

}  // namespace

ValidationReport::ValidationReport(std::string* message, bool show) : message_(message), show_(show) {
    // With show off, message is cleared first, so a caller sees it empty on success.
    if (!show_ && message_) message_->clear();
}

bool ValidationReport::fail(const std::string& text) const {
    if (show_) {
        // With show on, message is not written. Its current text, or a default, becomes the
        // warning's title instead.
        interaction().warning(text, message_ ? *message_ : ansi(u8"Error de validación"));
    } else if (message_) {
        *message_ = text;
    }
    // Always false, so callers can return the call directly.
    return false;
}

// Empty text counts as numeric.
bool ISSTRNUM(std::string_view text) {
    for (char c : text)
        if (!isDigit(c)) return false;
    return true;
}

std::string LETRANIF(std::string_view nif) {
    static const char kLetters[] = "TRWAGMYFPDXBNJZSQVHLCKE";
    std::size_t i = 0;
    while (i < nif.size() && nif[i] == ' ') ++i;
    // The remainder is kept as the digits come, so any length of number works.
    int rest = 0;
    bool zero = true;
    for (; i < nif.size() && isDigit(nif[i]); ++i) {
        // Keeping the running remainder avoids overflow. For "12345678" the remainders are 1, 12,
        // 8, 15, 17, 15, 19 and 14, so the letter is kLetters[14], 'Z'.
        rest = (rest * 10 + (nif[i] - '0')) % 23;
        if (nif[i] != '0') zero = false;
    }
    // No digits, or only zeros, gives a single space, which never equals a letter in CHKNIF.
    if (zero) return " ";
    return std::string(1, kLetters[rest]);
}

bool CHKNIF(std::string_view nif, std::string* message, bool show) {
    ValidationReport report(message, show);
    if (isBlank(nif)) return report.fail(ansi(u8"NIF en blanco no válido"));
    std::string_view id = trimSpaces(nif);
    // Every character but the last must be a digit. A one-character id has an empty prefix and
    // passes this test.
    if (!ISSTRNUM(id.substr(0, id.size() - 1)))
        return report.fail(ansi(u8"NIF erroneo, todas las posiciones han de ser numéricas excepto la última"));
    std::string letter = LETRANIF(id);
    char last = id.back();
    if (!isAsciiLetter(last))
        return report.fail(ansi(u8"NIF erroneo, la última posición debe ser una letra (") + letter + ")");
    // A lowercase last letter passes isAsciiLetter but differs from the table's capital, so it
    // ends here.
    if (std::string(1, last) != letter)
        return report.fail(ansi(u8"NIF erroneo, la letra debería ser la '") + letter + "'");
    return true;
}

std::string CALCULADC(std::string_view bank, std::string_view branch, std::string_view account) {
    static const int kOffice[] = {4, 8, 5, 10, 9, 7, 3, 6};
    static const int kAccount[] = {1, 2, 4, 8, 5, 10, 9, 7, 3, 6};
    // Short parts are not padded: the missing positions simply count as 0.
    std::string office = std::string(bank) + std::string(branch);
    std::string dc;
    // The first digit comes from bank and branch together, the second from the account.
    dc += controlDigit(office, kOffice, 8);
    dc += controlDigit(account, kAccount, 10);
    return dc;
}

bool CHKBCOCUENTA(std::string_view bank, std::string_view branch, std::string_view dc, std::string_view account,
                  std::string* message, bool show) {
    ValidationReport report(message, show);
    if (isBlank(bank)) return report.fail(ansi(u8"Banco en blanco no válido"));
    if (isBlank(branch)) return report.fail(ansi(u8"Oficina bancaria en blanco no válido"));
    if (isBlank(account)) return report.fail(ansi(u8"Cuenta bancaria en blanco no válido"));
    // Lengths are checked before digits. dc is never checked for digits; only the comparison with
    // the computed value tests it.
    if (bank.size() != 4) return report.fail(ansi(u8"El código de banco ha de tener 4 caracteres"));
    if (branch.size() != 4) return report.fail(ansi(u8"El código de oficina bancaria ha de tener 4 caracteres"));
    if (dc.size() != 2) return report.fail(ansi(u8"El código de DC bancario ha de tener 2 caracteres"));
    if (account.size() != 10) return report.fail(ansi(u8"El código de cuenta bancaria ha de tener 10 caracteres"));
    if (!ISSTRNUM(bank)) return report.fail(ansi(u8"Banco erroneo, todas las posiciones han de ser numéricas"));
    if (!ISSTRNUM(branch))
        return report.fail(ansi(u8"Oficina bancaria erronea, todas las posiciones han de ser numéricas"));
    if (!ISSTRNUM(account))
        return report.fail(ansi(u8"Cuenta bancaria erronea, todas las posiciones han de ser numéricas"));
    std::string expected = CALCULADC(bank, branch, account);
    if (dc != expected)
        return report.fail(ansi(u8"Dígito de control bancario erroneo, debería ser '") + expected + "'");
    return true;
}

std::string IBANDIG(std::string_view bank, std::string_view branch, std::string_view account,
                    std::string_view country) {
    // The DC in this 20-digit number is recomputed from the parts, not taken from a given dc.
    std::string basic = std::string(bank) + std::string(branch) + CALCULADC(bank, branch, account) + std::string(account);
    auto piece = [&](std::size_t pos, std::size_t n) {
        return pos < basic.size() ? basic.substr(pos, n) : std::string();
    };
    // Mod 97 of a 26-digit number, taken in pieces that stay small.
    long long r = leadingNumber(piece(0, 8)) % 97;
    r = leadingNumber(std::to_string(r) + piece(8, 6)) % 97;
    r = leadingNumber(std::to_string(r) + piece(14, 6)) % 97;
    std::string tail = std::to_string(r);
    for (std::size_t i = 0; i < 2 && i < country.size(); ++i)
        tail += std::to_string(static_cast<unsigned char>(country[i]) - 55);
    tail += "00";
    r = leadingNumber(tail) % 97;
    char buf[8];
    // 98 - r runs from 2 to 98, and %02d pads it: an r of 91 gives "07".
    std::snprintf(buf, sizeof buf, "%02d", static_cast<int>(98 - r));
    return buf;
}

bool CHKIBAN(std::string_view ibanPrefix, std::string_view bank, std::string_view branch, std::string_view dc,
             std::string_view account, std::string* message, bool show) {
    // The account is checked first, with the same message and show.
    if (!CHKBCOCUENTA(bank, branch, dc, account, message, show)) return false;
    if (isBlank(ibanPrefix)) {
        // This failure and the one below only write message; neither shows a warning, even with
        // show set.
        if (message) *message = ansi(u8"No ha indicado el código de Pais en las dos primeras posiciones del IBAN");
        return false;
    }
    std::string expected = IBANDIG(bank, branch, account, ibanPrefix);
    // The given digits are the third and fourth characters. A prefix of 2 or fewer characters
    // gives an empty view, which never equals the two-digit result.
    std::string_view given = ibanPrefix.size() > 2 ? ibanPrefix.substr(2, 2) : std::string_view();
    if (given != expected) {
        if (message) *message = ansi(u8"Dígito de control IBAN inválido. Deberia ser: ") + expected;
        return false;
    }
    return true;
}

}  // namespace tallyra
