/*
 * Turns a stored FTP password back into clear text unless it carries the protected prefix, and
 * never produces a stored form for a typed one.
 */
#include "maintenance/claveftp.h"

#include "core/secrets.h"

namespace tallyra {

namespace {
constexpr std::string_view kPrefijoProtegida = "enc1:";
}

std::optional<std::string> claveFTPEnClaro(std::string_view guardada) {
    // A value beginning "enc1:" is in protected form, which this code does not read, so the answer
    // is nullopt; any other value goes to registerSecret and is returned unchanged.
    if (guardada.substr(0, kPrefijoProtegida.size()) == kPrefijoProtegida) return std::nullopt;
    registerSecret(guardada);
    return std::string(guardada);
}

std::optional<std::string> claveFTPParaGuardar(std::string_view clave) {
    registerSecret(clave);
    return std::nullopt;
}

}  // namespace tallyra
