// The run dialog of the tax-return models (TFrmRunAeatLiquid): the model (of
// the data origin the calling page sets), the year, the period and the
// presentation date; OK calculates the model and opens its boxes form.
#pragma once

#include <string>

#include "shell/frmprint.h"

class QComboBox;
class QSpinBox;

namespace tallyra {

class TDateEdit;

class TFrmRunAeatLiquid : public TFormPrint {
    Q_OBJECT
public:
    static constexpr int kHelpId = 201050;
    explicit TFrmRunAeatLiquid(QWidget* owner = nullptr);
    void CreateForm() override;

    // Fills the model list with the active models of that origin (1
    // invoices, 2 withholdings).
    int nDataType() const { return nDataType_; }
    void SetDataType(int origen);
    void SetEjercicio(int anio);
    // Among the designs of the chosen model, the one valid for the year:
    // the latest whose year is not after it (the earliest when all are).
    void ProponDiseno();
    // The period list holds the chosen model's periods only.
    void PeriodosDelModelo();

    void BtnOKClick();

    QComboBox* oModelos = nullptr;
    QSpinBox* oEjercicio = nullptr;
    QComboBox* oPeriodo = nullptr;
    TDateEdit* oFecha = nullptr;

private:
    int nDataType_ = 0;
};

}  // namespace tallyra
