// Secrets the program holds (the database password, user and FTP passwords,
// the web-service key) are registered here as soon as they are read or typed,
// so that everything written for diagnosis (the error log, error messages,
// uploads) can blank them out. A list of values, not a list of fields: a secret
// that has slipped into an error description or a call argument is caught too.
#pragma once

#include <string>
#include <string_view>

namespace tallyra {

// Adds a secret to the list (empty texts are ignored; repeats are counted once).
void registerSecret(std::string_view secret);
// Removes a secret no longer held (a password changed, a company closed).
void forgetSecret(std::string_view secret);
// The text with every registered secret replaced by kRedacted.
std::string redactSecrets(std::string_view text);

// What a secret becomes; fixed, so the length of the secret is not told.
inline constexpr std::string_view kRedacted = "*****";

}  // namespace tallyra
