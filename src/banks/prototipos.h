// The two sample scripts of the bank rules, kept as resources of the program
// (BancosAutoApunte: a payment entry with its reconciliation and bank
// charges; BancosAutoFactura: a received invoice paid through the bank). The
// rule form and the rule wizard insert them.
#pragma once

#include <string>
#include <string_view>

namespace tallyra {

inline constexpr const char* kPrototipoApunte = "BancosAutoApunte";
inline constexpr const char* kPrototipoFactura = "BancosAutoFactura";

// The sample script of that name as the program's text (code page, CR LF);
// "" when the program has no such resource.
std::string scriptPrototipo(std::string_view nombre);

}  // namespace tallyra
