// A text field of the open company's configuration row as the portfolio
// objects read it: trimmed, "" without a company or for anything but a text.
#pragma once

#include <string>
#include <string_view>

#include "entries/valores.h"
#include "services/contaservicios.h"

namespace tallyra::cartera {

inline std::string textoConfig(const TContaServicios& srv, std::string_view campo) {
    const DataSet& c = srv.oRSConfig();
    return c.IsOpen() ? valores::recorta(valores::texto(c.FieldGet(campo))) : std::string();
}

}  // namespace tallyra::cartera
