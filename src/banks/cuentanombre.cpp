#include "banks/cuentanombre.h"

#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

#include "framework/controls.h"
#include "framework/qtext.h"
#include "masterdata/busquedas.h"
#include "masterdata/paginas.h"
#include "services/contaservicios.h"
#include "services/cuentas.h"
#include "services/sqlconditions.h"
#include "shell/contashellservices.h"

namespace tallyra {

QLineEdit* nombreAlLado(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setMinimumWidth(260);
    return e;
}

std::string nombreCuenta(const std::string& codigo) {
    if (!OSRV || !OSRV->EstaConectado() || codigo.empty()) return {};
    std::string c = codigo, n;
    double debe = 0, haber = 0;
    return OSRV->GetCuentaInfo(c, n, debe, haber) && c == codigo ? n : std::string();
}

CuentaConNombre::CuentaConNombre(TEdit* cuenta, QPushButton* boton, QLineEdit* nombre, QWidget* cancelar,
                                 bool comoAsiento)
    : oCuenta(cuenta), oBoton(boton), oNombre(nombre), lComoAsiento(comoAsiento) {
    QObject::connect(boton, &QPushButton::clicked, cuenta, [this] { Selector(); });
    new FieldLeave(cuenta, cancelar, [this] { Salida(); });
}

void CuentaConNombre::Muestra(const std::string& codigo, const std::string& nombre) {
    oCuenta->SetText(codigo);
    if (oCuenta->oDataSet()) oCuenta->StoreToField();
    oNombre->setText(toQString(nombre));
    oNombre->setCursorPosition(0);
}

void CuentaConNombre::MuestraNombre() {
    oNombre->setText(toQString(nombreCuenta(sqlcond::allTrim(oCuenta->GetText()))));
    oNombre->setCursorPosition(0);
}

std::string cuentaConPunto(const std::string& codigo) {
    const std::size_t punto = codigo.find('.');
    if (punto == std::string::npos || codigo.find('.', punto + 1) != std::string::npos || codigo.size() > 11)
        return codigo;
    const std::string izq = codigo.substr(0, punto), der = codigo.substr(punto + 1);
    const auto digitos = [](const std::string& s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (izq.empty() || !digitos(izq) || !digitos(der)) return codigo;
    return izq + std::string(10 - izq.size() - der.size(), '0') + der;
}

void CuentaConNombre::Salida() {
    std::string codigo = sqlcond::allTrim(oCuenta->GetText());
    // As the entry page takes a code: a dot filled with zeros, a short code
    // taken as the beginning of the one account it names.
    if (lComoAsiento) codigo = cuentaConPunto(codigo);
    if (codigo.size() < (lComoAsiento ? 1u : 4u)) return;
    if (codigo.size() >= 4) codigo = FORMATCUENTA(codigo);
    std::string nombre;
    double saldo = 0;
    if (BUSCACUENTA(codigo, nombre, saldo))
        Muestra(codigo, nombre);
    else
        Muestra({}, {});
}

void CuentaConNombre::Selector() {
    std::string codigo = oCuenta->GetText(), nombre;
    double saldo = 0;
    if (!BUSCACUENTA(codigo, nombre, saldo, true)) return;
    Muestra(codigo, nombre);
    oCuenta->setFocus();
}

}  // namespace tallyra
