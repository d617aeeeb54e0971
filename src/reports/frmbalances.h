// The three trial-balance dialogs: sums and balances (TFrmBalSumas), trial
// balance (TFrmBalComprobacion) and movements per period
// (TFrmBalMovPeriodo). One dialog class builds the controls each needs;
// the menus preset the year ("nPeriodo").
#pragma once

#include "reports/balancessumas.h"
#include "reports/frmlibros.h"
#include "shell/frmprint.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;

namespace tallyra {

class TRadioGroup;

class TFrmBalancesBase : public TFormPrint {
    Q_OBJECT
public:
    TFrmBalancesBase(QWidget* owner, TipoBalanceSumas tipo);
    void CreateForm() override;
    // The page-number field only for the printer and the preview.
    void RadSalidaChange();
    OpcionesBalanceSumas Opciones() const;
    void BtnOKClick();

    const TipoBalanceSumas nTipoBalance;
    CampoCuentaRango oIni, oFin;  // sums and balances only
    QSpinBox* oEdPeriodo = nullptr;
    QComboBox* oCboMesIni = nullptr;  // movements only
    QComboBox* oCboMes = nullptr;     // "Hasta mes:" / "Mes final:"
    QComboBox* oCboGrado = nullptr;
    QCheckBox* oChkSubtotal = nullptr;
    QCheckBox* oChkAnterior = nullptr;
    QCheckBox* oChkRegularizacion = nullptr;
    QCheckBox* oChkCeros = nullptr;
    TRadioGroup* oRadSalida = nullptr;
    QPushButton* oBtnOk = nullptr;
    QPushButton* oBtnCancel = nullptr;
    SalidaInforme oSalida;
};

class TFrmBalSumas : public TFrmBalancesBase {
    Q_OBJECT
public:
    static constexpr int kHelpId = 302010;
    explicit TFrmBalSumas(QWidget* owner = nullptr) : TFrmBalancesBase(owner, TipoBalanceSumas::Sumas) {}
};

class TFrmBalComprobacion : public TFrmBalancesBase {
    Q_OBJECT
public:
    static constexpr int kHelpId = 302030;
    explicit TFrmBalComprobacion(QWidget* owner = nullptr)
        : TFrmBalancesBase(owner, TipoBalanceSumas::Comprobacion) {}
};

class TFrmBalMovPeriodo : public TFrmBalancesBase {
    Q_OBJECT
public:
    static constexpr int kHelpId = 302040;
    explicit TFrmBalMovPeriodo(QWidget* owner = nullptr) : TFrmBalancesBase(owner, TipoBalanceSumas::Movimientos) {}
};

}  // namespace tallyra
