// The third-party selector (TFrmSelTercero) that BUSCATERCERO opens: every
// third party in code order, narrowed by role (customers and debtors,
// suppliers and creditors, workers, partners), with the account of the role
// shown beside the name.
#pragma once

#include <string>

#include "masterdata/busquedas.h"
#include "masterdata/frmselector.h"
#include "masterdata/selectores.h"

namespace tallyra {

class TFrmSelTercero : public TFrmSelector {
    Q_OBJECT
public:
    static constexpr int kHelpBusqueda = 294;

    explicit TFrmSelTercero(QWidget* owner = nullptr);

    SelTerceroModelo oModelo;
    // The filters a lookup remembers until the list is refilled.
    std::string cFilterCodigo, cFilterNombre, cFilterCuenta;
    QToolButton* oBtnAyuda = nullptr;

    // One lookup (BUSCATERCERO's selector): the row chosen, or an empty record.
    Record Busca(TContaServicios& srv, const SelTerceroPeticion& p);
    // A new third party through TFrmTerceros joins the list as its current row.
    void Insert() override;
    // The account column shows the range's account, hidden with "Todos".
    void SetRango(int rango) override;

protected:
    SelectorModelo& modelo() override { return oModelo; }
    std::string textoRango() const override;
    void columnas() override;
    void botones(QHBoxLayout* barra) override;
};

}  // namespace tallyra
