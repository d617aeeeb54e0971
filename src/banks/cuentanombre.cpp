/*
 * Ties an account code field, its "..." button and a read-only name box together. Leaving the
 * field or picking from the selector writes the code into the field and its bound column, and the
 * account's name beside it. A record opened for editing only looks up the name of the code it
 * already holds. Names come from the global services object, so without a connection they stay
 * blank.
 */
#include "banks/cuentanombre.h"

#include <QLineEdit>
#include <QPushButton>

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
    // The minimum width keeps a typical account name readable, and the box grows when its row has
    // room.
    e->setMinimumWidth(260);
    return e;
}

std::string nombreCuenta(const std::string& codigo) {
    // No services object, no connection or an empty code each give an empty name before any lookup
    // is tried.
    if (!OSRV || !OSRV->EstaConectado() || codigo.empty()) return {};
    std::string c = codigo, n;
    double debe = 0, haber = 0;
    // GetCuentaInfo gets the code by reference and may hand back another one. The name is kept
    // only when the code that comes back equals the one asked for; any other answer gives "".
    return OSRV->GetCuentaInfo(c, n, debe, haber) && c == codigo ? n : std::string();
}

CuentaConNombre::CuentaConNombre(TEdit* cuenta, QPushButton* boton, QLineEdit* nombre, QWidget* cancelar)
    : oCuenta(cuenta), oBoton(boton), oNombre(nombre) {
    // The field is the connection's context, so the connection ends when the field is destroyed.
    QObject::connect(boton, &QPushButton::clicked, cuenta, [this] { Selector(); });
    new FieldLeave(cuenta, cancelar, [this] { Salida(); });
}

void CuentaConNombre::Muestra(const std::string& codigo, const std::string& nombre) {
    oCuenta->SetText(codigo);
    // Only a field bound to a data set stores the code into its column; an unbound field just
    // shows it.
    if (oCuenta->oDataSet()) oCuenta->StoreToField();
    oNombre->setText(toQString(nombre));
    // Putting the cursor back at 0 keeps the start of a long name visible in the narrow box.
    oNombre->setCursorPosition(0);
}

void CuentaConNombre::MuestraNombre() {
    oNombre->setText(toQString(nombreCuenta(sqlcond::allTrim(oCuenta->GetText()))));
    oNombre->setCursorPosition(0);
}

void CuentaConNombre::Salida() {
    // An emptied field keeps no name of the account it held.
    if (sqlcond::allTrim(oCuenta->GetText()).empty()) {
        oNombre->clear();
        return;
    }
    std::string codigo = cuentaTecleada(oCuenta->GetText());
    // When cuentaTecleada makes nothing of the text, the field and the name are left as they are.
    if (codigo.empty()) return;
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
    // A cancelled or failed selector changes nothing, not even the focus.
    if (!BUSCACUENTA(codigo, nombre, saldo, true)) return;
    Muestra(codigo, nombre);
    // The focus returns to the code field so the user can go on from it.
    oCuenta->setFocus();
}

}  // namespace tallyra
