// The transfer-file dialog (TFrmRemesasNorma34): the file a transfer
// remittance is written to in the Norma 34-14 format, its execution date and
// whether the bank charges each transfer on its own. The caller sets the
// remittance number, shows it and, on OK, reads the three answers and
// writes the file (TRemesa::ExportTransfer).
#pragma once

#include <cstdint>
#include <string>

#include "framework/form.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tallyra {

class TDateEdit;

class TFrmRemesasNorma34 : public TForm {
    Q_OBJECT
public:
    explicit TFrmRemesasNorma34(QWidget* owner = nullptr);
    void CreateForm() override;

    // The remittance the file is for (it names the proposed file).
    std::int64_t nRemesa = 0;

    // "...": the save dialog, on the desktop with "Remesa <n>.txt"; a chosen
    // file fills the field and enables "Aceptar".
    void BtnFileClick();
    // "Aceptar": a date that is not one is refused (its field takes the focus).
    void BtnOkClick();

    std::string Fichero() const;
    void SetFichero(const std::string& fichero);
    // The execution date; today unless the user changed it.
    std::int32_t Fecha() const;
    bool Detalle() const;

    TDateEdit* oDatFecha = nullptr;
    QCheckBox* oChkDetalle = nullptr;
    QLineEdit* oEdiFile = nullptr;
    QToolButton* oBtnFile = nullptr;
    QPushButton* oBtnOk = nullptr;
    QPushButton* oBtnCancel = nullptr;
};

}  // namespace tallyra
