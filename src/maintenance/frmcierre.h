// The closing dialog (TFrmCierre), opened by the main window's closing
// command.
#pragma once

#include <memory>

#include "maintenance/cierreejercicio.h"
#include "maintenance/dialogos.h"

class QPushButton;

namespace tallyra {

class TEdit;

class TFrmCierre : public TForm {
    Q_OBJECT
public:
    explicit TFrmCierre(QWidget* owner = nullptr, TContaServicios* srv = nullptr);
    void CreateForm() override;

    // "Aceptar": runs the close and closes; a year not regularized is
    // refused and the dialog stays.
    void Aceptar();

    std::unique_ptr<CierreEjercicio> oDatos;
    TEdit* oDescCierre = nullptr;
    TEdit* oDescApertura = nullptr;
    QPushButton* oBtnAyuda = nullptr;
    QPushButton* oBtnOk = nullptr;
    QPushButton* oBtnCancel = nullptr;

private:
    TContaServicios* srv_;
};

}  // namespace tallyra
