// Pieces shared by the data services' processes that post through the entry
// object (tallyra_procesos): saving an entry inside the process's
// transaction and reporting its failure once, under the process's title.
// Internal to src/services.
#pragma once

#include <string>
#include <string_view>

#include "entries/tasientocontable.h"
#include "services/contaservicios.h"

namespace tallyra::procesos {

// While a process saves its entries and operations, their own error boxes
// stay closed: the process reports the failure once, under its own title,
// with their text.
class SinMostrarErrores {
public:
    explicit SinMostrarErrores(TContaServicios& srv) : srv_(srv), antes_(srv.lShowErrors) { srv_.lShowErrors = false; }
    ~SinMostrarErrores() { srv_.lShowErrors = antes_; }
    SinMostrarErrores(const SinMostrarErrores&) = delete;
    SinMostrarErrores& operator=(const SinMostrarErrores&) = delete;

private:
    TContaServicios& srv_;
    bool antes_;
};

inline std::string razon(const std::string& error, const std::string& otro) { return !error.empty() ? error : otro; }

// Saves an entry inside the process's transaction; a failure is reported
// once, under the process's title, with the step that failed (when given)
// before the entry's own reason.
inline bool grabaEnProceso(TContaServicios& srv, TAsientoContable& a, const std::string& titulo,
                           std::string_view paso = {}) {
    bool grabado;
    {
        SinMostrarErrores callado(srv);
        grabado = a.GrabaAsiento(false);
    }
    if (!grabado) {
        std::string texto = razon(a.cError, srv.cErrorMsg);
        if (!paso.empty()) texto = std::string(paso) + "\r\n\r\n" + texto;
        srv.ShowError(titulo, texto);
    }
    return grabado;
}

}  // namespace tallyra::procesos
