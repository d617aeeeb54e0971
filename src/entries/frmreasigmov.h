// The movement reassignment dialog (TFrmReasigMov, "Reasignación de
// movimientos"), opened from the main window's menu: every journal line of
// one account moved to another within a date range, optionally one side
// only and the lines of issued or received invoices only, the invoices
// following, and on request the third parties and the deletion of the
// origin account. The decisions are ReasignacionMovimientos'.
#pragma once

#include <memory>

#include "entries/reasigmov.h"
#include "framework/form.h"

class QLabel;
class QPushButton;

namespace tallyra {

class TCheckBox;
class TDateEdit;
class TEdit;
class TRadioGroup;

class TFrmReasigMov : public TForm {
    Q_OBJECT
public:
    static constexpr int kHelpId = 505010;
    explicit TFrmReasigMov(QWidget* parent = nullptr);
    ~TFrmReasigMov() override;
    void CreateForm() override;

    void FormInitialize();
    // Leaving an account field (origin: true) and its "..." button.
    void EdCodigoExit(bool origen);
    void BtnCuentaClick(bool origen);
    // "Aceptar": the checks, the reassignment, and the dialog closes.
    void BtnOKClick();

    std::unique_ptr<ReasignacionMovimientos> oDatos;
    TEdit* oEdOrigen = nullptr;
    QPushButton* oBtnOrigen = nullptr;
    QLabel* oNomOrigen = nullptr;
    TEdit* oEdDestino = nullptr;
    QPushButton* oBtnDestino = nullptr;
    QLabel* oNomDestino = nullptr;
    TDateEdit* oDatInicial = nullptr;
    TDateEdit* oDatFinal = nullptr;
    TRadioGroup* oRadLado = nullptr;
    TRadioGroup* oRadFacturas = nullptr;
    TCheckBox* oChkBorrar = nullptr;
    TCheckBox* oChkTerceros = nullptr;
    QLabel* oNota = nullptr;
    QPushButton* oBtnOk = nullptr;
    QPushButton* oBtnCancel = nullptr;

protected:
    bool event(QEvent* e) override;

private:
    void recoge();
};

}  // namespace tallyra
