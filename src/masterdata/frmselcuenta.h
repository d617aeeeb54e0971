// The account selector (TFrmSelCuenta), which every account field of the
// program opens through BUSCACUENTA, and the new-account dialog
// (TFrmNuevaCuenta) it opens with Insert, which proposes the next free code
// of customers, suppliers, debtors, creditors, workers or partners.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "masterdata/busquedas.h"
#include "masterdata/frmselector.h"
#include "masterdata/plancuentas.h"
#include "masterdata/selectores.h"

class QPushButton;
class QRadioButton;
class QToolButton;

namespace tallyra {

class TEdit;

class TFrmSelCuenta : public TFrmSelector {
    Q_OBJECT
public:
    explicit TFrmSelCuenta(QWidget* owner = nullptr);

    SelCuentaModelo oModelo;

    // One lookup (BUSCACUENTA's selector): the list reloaded, filtered,
    // ordered and narrowed as asked; the account chosen, or nothing.
    std::optional<std::pair<std::string, std::string>> Busca(TContaServicios& srv, const SelCuentaPeticion& p);
    // A new account through TFrmNuevaCuenta joins the list as its current row.
    void Insert() override;

protected:
    SelectorModelo& modelo() override { return oModelo; }
    std::string textoRango() const override;
    void columnas() override;
};

class TFrmNuevaCuenta : public TForm {
    Q_OBJECT
public:
    // `srv`: the data services the account is created with (OSRV when null).
    explicit TFrmNuevaCuenta(QWidget* owner = nullptr, TContaServicios* srv = nullptr);
    void CreateForm() override;

    // A menu item of the split button: the next free code of the kind and its nature.
    void Propone(ClaseCuenta clase);
    // Leaving the code field: an empty code stays; another is widened and
    // must be new and under a grouping account ("&Aceptar" follows).
    bool ValidaCodigo();
    // Creates the account (its own transaction); closes on success.
    void Aceptar();

    TEdit* oCodigo = nullptr;
    QToolButton* oBtnClase = nullptr;
    TEdit* oNombre = nullptr;
    QRadioButton* oDebe = nullptr;
    QRadioButton* oHaber = nullptr;
    QPushButton* oBtnOk = nullptr;
    QPushButton* oBtnCancel = nullptr;

    // The account created.
    std::string cCodigo, cNombre, cTipo;

private:
    TContaServicios* srv();
    TContaServicios* srv_;
};

}  // namespace tallyra
