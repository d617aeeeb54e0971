// The VAT report dialogs of the invoice list: the VAT summary
// (TFrmResumenIvaPrint) and the VAT report (TFrmInformeIva). The invoice
// list presets their dates ("dFecIni", "dFecFin") and the report's side
// ("nRadTipo").
#pragma once

#include <string>

#include "reports/frmlibros.h"
#include "reports/informesiva.h"
#include "shell/frmprint.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace tallyra {

class TDateEdit;
class TEdit;
class TRadioGroup;

// Dialog for the VAT summary: dates with quarter links, order by internal or tax-authority key,
// cash basis, first page and output.
class TFrmResumenIvaPrint : public TFormPrint {
    Q_OBJECT
public:
    static constexpr int kHelpId = 201040;
    explicit TFrmResumenIvaPrint(QWidget* owner = nullptr);
    void CreateForm() override;
    // Needs CreateForm to have run, since both date edits are null before it.
    void SetRangoFechas(int trimestre) { rangoTrimestre(oDtFecIni, oDtFecFin, trimestre); }
    void RadSalidaChange();
    OpcionesResumenIva Opciones() const;
    void BtnOKClick();

    TDateEdit* oDtFecIni = nullptr;
    TDateEdit* oDtFecFin = nullptr;
    TRadioGroup* oRadOrden = nullptr;
    QCheckBox* oChkCritCaja = nullptr;
    TRadioGroup* oRadSalida = nullptr;
    QPushButton* oBtnOk = nullptr;
    QPushButton* oBtnCancel = nullptr;
    SalidaInforme oSalida;
};

// Dialog for the VAT report: side, dates, third-party range, internal and tax-authority key
// ranges, four orders with optional subtotals, cash basis, first page and output.
class TFrmInformeIva : public TFormPrint {
    Q_OBJECT
public:
    static constexpr int kHelpId = 201030;
    explicit TFrmInformeIva(QWidget* owner = nullptr);
    void CreateForm() override;
    void SetRangoFechas(int trimestre) { rangoTrimestre(oDtFecIni, oDtFecFin, trimestre); }
    void RadTipoChange();
    void EdTerIniExit() { terceroExit(oEdTerIni, oNoTerIni, rangoTerceros()); }
    void EdTerFinExit() { terceroExit(oEdTerFin, oNoTerFin, rangoTerceros()); }
    void BtnTerIniClick() { terceroSelector(oEdTerIni, oNoTerIni, rangoTerceros()); }
    void BtnTerFinClick() { terceroSelector(oEdTerFin, oNoTerFin, rangoTerceros()); }
    void RadSalidaChange();
    OpcionesInformeIva Opciones() const;
    void BtnOKClick();

    TRadioGroup* oRadTipo = nullptr;
    TDateEdit* oDtFecIni = nullptr;
    TDateEdit* oDtFecFin = nullptr;
    TEdit* oEdTerIni = nullptr;
    TEdit* oEdTerFin = nullptr;
    QLabel* oNoTerIni = nullptr;
    QLabel* oNoTerFin = nullptr;
    QPushButton* oBtnTerIni = nullptr;
    QPushButton* oBtnTerFin = nullptr;
    // One-digit bounds: each Ini box starts at 0 and each Fin box at 9.
    QSpinBox* oEdClaveIni = nullptr;
    QSpinBox* oEdClaveFin = nullptr;
    QSpinBox* oEdClaveHacIni = nullptr;
    QSpinBox* oEdClaveHacFin = nullptr;
    TRadioGroup* oRadOrden = nullptr;
    QCheckBox* oChkSubtotales = nullptr;
    QCheckBox* oChkCritCaja = nullptr;
    TRadioGroup* oRadSalida = nullptr;
    QPushButton* oBtnOk = nullptr;
    QPushButton* oBtnCancel = nullptr;
    SalidaInforme oSalida;

private:
    // Gives 3 (suppliers) for the received side and 2 (customers) otherwise; used by the
    // third-party exit and selector handlers.
    int rangoTerceros() const;
};

}  // namespace tallyra
