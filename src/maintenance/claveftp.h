// The company's FTP password as the backups see it: kept protected in
// Config, never in the clear. Until the installation has the key that
// protects it, a typed password is used for the connection and not stored.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tallyra {

// The password in clear from its stored form; nullopt when it cannot be read.
std::optional<std::string> claveFTPEnClaro(std::string_view guardada);
// The stored form of a typed password; nullopt when it cannot be protected
// (the stored value is then left as it was).
std::optional<std::string> claveFTPParaGuardar(std::string_view clave);

}  // namespace tallyra
