// The VAT book dialog (TFrmFacturasPrint): the side, the dates (with the
// four quarter links), the third-party range, the order and its subtotals,
// the cash-basis payments, the first page and the output. The invoice list
// presets the side and dates ("nRadTipo", "dFecIni", "dFecFin").
#pragma once

#include <string>

#include "reports/frmlibros.h"
#include "reports/libroiva.h"
#include "shell/frmprint.h"
#include "storage/datasource.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace tallyra {

class TDateEdit;
class TEdit;
class TRadioGroup;

class TFrmFacturasPrint : public TFormPrint {
    Q_OBJECT
public:
    static constexpr int kHelpId = 201020;
    explicit TFrmFacturasPrint(QWidget* owner = nullptr);
    void CreateForm() override;

    // The rate text of a slot of this side (TipoIva).
    std::string TipoIva(std::int64_t codigo, const std::string& pais) const;
    // The quarter 1 to 4 of the fiscal year.
    void SetRangoFechas(int trimestre);
    void OrdenCboChange();
    void EdTerIniExit() { terceroExit(oEdTerIni, oNoTerIni, rangoTerceros()); }
    void EdTerFinExit() { terceroExit(oEdTerFin, oNoTerFin, rangoTerceros()); }
    void BtnTerIniClick() { terceroSelector(oEdTerIni, oNoTerIni, rangoTerceros()); }
    void BtnTerFinClick() { terceroSelector(oEdTerFin, oNoTerFin, rangoTerceros()); }
    void RadTipoChange();
    void ChkSubFechaChange();
    void ChkSubTerChange();
    void RadSalidaChange();
    OpcionesLibroIva Opciones() const;
    void BtnOKClick();

    Rows aIvaSop, aIvaRep;
    TRadioGroup* oRadTipo = nullptr;
    TDateEdit* oDtFecIni = nullptr;
    TDateEdit* oDtFecFin = nullptr;
    TEdit* oEdTerIni = nullptr;
    TEdit* oEdTerFin = nullptr;
    QLabel* oNoTerIni = nullptr;
    QLabel* oNoTerFin = nullptr;
    QPushButton* oBtnTerIni = nullptr;
    QPushButton* oBtnTerFin = nullptr;
    TRadioGroup* oRadOrden = nullptr;
    QCheckBox* oChkSubFecha = nullptr;
    QCheckBox* oChkSaltoFecha = nullptr;
    QCheckBox* oChkSubTer = nullptr;
    QCheckBox* oChkSaltoTer = nullptr;
    QCheckBox* oChkCritCaja = nullptr;
    TRadioGroup* oRadSalida = nullptr;
    QPushButton* oBtnOk = nullptr;
    QPushButton* oBtnCancel = nullptr;
    SalidaInforme oSalida;

private:
    int rangoTerceros() const;
};

}  // namespace tallyra
