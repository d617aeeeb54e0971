// Checks of Spanish personal tax ids (NIF), bank accounts (the CCC control
// digits) and IBAN check digits, shared by every page that edits them.
//
// The validation functions share one convention: `message` is the caller's
// message variable (null when not given) and `show` says whether a failure is
// shown. With `show` set, the variable's incoming text (default "Error de
// validación") titles the warning box that shows the failure; with `show`
// clear, the variable is first emptied and then receives the failure text, and
// nothing is shown. They answer true when the value is valid and never throw.
#pragma once

#include <string>
#include <string_view>

namespace tallyra {

// The convention above, for the checks of other libraries too: made at the
// start of a check (it empties the variable when nothing is to be shown);
// `fail` reports the failure text and answers false.
class ValidationReport {
public:
    ValidationReport(std::string* message, bool show);
    bool fail(const std::string& text) const;

private:
    std::string* message_;
    bool show_;
};

// Personal tax id: digits followed by the control letter.
bool CHKNIF(std::string_view nif, std::string* message = nullptr, bool show = true);
// The control letter of the number the text starts with; " " when it is 0.
std::string LETRANIF(std::string_view nif);
// True when every character is 0-9 (also for the empty text).
bool ISSTRNUM(std::string_view text);

// Bank account: bank (4), branch (4), control digits (2), account (10).
bool CHKBCOCUENTA(std::string_view bank, std::string_view branch, std::string_view dc, std::string_view account,
                  std::string* message = nullptr, bool show = true);
// The two control digits of bank + branch and of the account, as text ("05").
std::string CALCULADC(std::string_view bank, std::string_view branch, std::string_view account);

// IBAN: the prefix holds the country letters and the check digits ("ES91").
// The two IBAN failures only set the message variable, even with `show` set.
bool CHKIBAN(std::string_view ibanPrefix, std::string_view bank, std::string_view branch, std::string_view dc,
             std::string_view account, std::string* message = nullptr, bool show = true);
// The two IBAN check digits ("01" to "98") of a Spanish account in `country`.
std::string IBANDIG(std::string_view bank, std::string_view branch, std::string_view account,
                    std::string_view country = "ES");

}  // namespace tallyra
