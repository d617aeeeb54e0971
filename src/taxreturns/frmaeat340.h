// The model 340 dialog (TFrmAeat340), opened from the invoice list: writes
// the agency's file of one month's VAT and IGIC books. And the small list of
// the optional operation keys an invoice can carry for it (TFrmClaveOpInfo),
// opened from the invoice page.
#pragma once

#include <string>

#include "framework/dataset.h"
#include "framework/form.h"
#include "shell/frmprint.h"

class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace tallyra {

class TBrowse;

class TFrmAeat340 : public TFormPrint {
    Q_OBJECT
public:
    static constexpr int kHelpId = 201060;

    explicit TFrmAeat340(QWidget* owner = nullptr);
    void CreateForm() override;

    // The file field's button: the save dialog; the chosen path goes to the field.
    void EdFileBtnClick();
    // "Aceptar": the file field must name a file, then Exportar.
    void BtnOKClick();
    // Writes the file of the chosen month; closes the dialog once it is in place.
    bool Exportar(const std::string& fichero);

    int Anio() const;
    int Mes() const;  // 1 to 12
    int Presentacion() const;

    QSpinBox* oEdAnio = nullptr;
    QComboBox* oCbMes = nullptr;
    QRadioButton* oRbTelematica = nullptr;
    QRadioButton* oRbDvd = nullptr;
    QSpinBox* oEdPresentacion = nullptr;
    QLineEdit* oEdFile = nullptr;
    QToolButton* oBtnFile = nullptr;
    QProgressBar* oProgress = nullptr;
    QPushButton* oBtnOk = nullptr;
    QPushButton* oBtnCancel = nullptr;
};

class TFrmClaveOpInfo : public TForm {
    Q_OBJECT
public:
    explicit TFrmClaveOpInfo(QWidget* owner = nullptr);
    void CreateForm() override;

    DataSet oRSClaves{"FacturasClaveOperacion"};
    TBrowse* oBrowse = nullptr;
    QPushButton* oBtnClose = nullptr;
};

}  // namespace tallyra
