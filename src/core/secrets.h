// Secrets the program holds (the database password, user and FTP passwords,
// the web-service key) are registered here as soon as they are read or typed,
// so that everything written for diagnosis (the error log, error messages,
// uploads) can blank them out. A list of values, not a list of fields.
//
// The program never puts a password into such a text; what can carry one is
// a value (a call argument, a field, a quoted literal of a filter) that is
// the secret, or a password that slipped into a message. So a value that is
// a secret is blanked whole, a quoted one too, and inside a text every secret
// standing alone (no letter or digit touching it), however short: a short
// password like "ro" is never hunted inside words, where masking "Error" as
// "Er*****r" would garble the text and tell the password.
#pragma once

#include <string>
#include <string_view>

namespace tallyra {

// Adds a secret to the list (empty texts are ignored; repeats are counted once).
void registerSecret(std::string_view secret);
// Removes a secret no longer held (a password changed, a company closed).
void forgetSecret(std::string_view secret);
// The text with the registered secrets replaced by kRedacted: the whole text
// when it is one, else each one standing alone in it (or quoted).
std::string redactSecrets(std::string_view text);

// What a secret becomes; fixed, so the length of the secret is not told.
inline constexpr std::string_view kRedacted = "*****";

}  // namespace tallyra
