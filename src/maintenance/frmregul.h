// The regularization dialog (TFrmRegul), opened by the main window's
// regularization command.
#pragma once

#include <memory>

#include "maintenance/cierreejercicio.h"
#include "maintenance/dialogos.h"

class QPushButton;

namespace tallyra {

class TDateEdit;
class TEdit;

class TFrmRegul : public TForm {
    Q_OBJECT
public:
    // `srv`: the data services it works on (OSRV when null).
    explicit TFrmRegul(QWidget* owner = nullptr, TContaServicios* srv = nullptr);
    void CreateForm() override;

    // Leaving the date field: outside the year it says so and keeps the focus.
    bool SaleFecha();
    // Leaving the account field.
    void SaleCuenta();
    // The "..." button.
    void SeleccionaCuenta();
    // "Aceptar": runs the regularization and closes.
    void Aceptar();

    std::unique_ptr<Regularizacion> oDatos;
    TDateEdit* oFecha = nullptr;
    TEdit* oCuenta = nullptr;
    QPushButton* oBtnCuenta = nullptr;
    TEdit* oNombre = nullptr;
    TEdit* oDescrip = nullptr;
    QPushButton* oBtnAyuda = nullptr;
    QPushButton* oBtnOk = nullptr;
    QPushButton* oBtnCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void muestraCuenta();
    TContaServicios* srv_;
};

}  // namespace tallyra
