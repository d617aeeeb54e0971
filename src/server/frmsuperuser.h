// The super user's credentials dialog of the server variant (its rules are
// superusuario.h's): "Nombre:", "Clave:" and "Repetir clave:" in the group
// "Credenciales", a message panel, "Aceptar" and "Cancelar".
#pragma once

#include <memory>

#include "framework/form.h"

class QLabel;
class QPushButton;

namespace tallyra {

class TEdit;
class TMariaDbContaServicios;
class SuperUsuario;

class TFrmSuperUser : public TForm {
    Q_OBJECT
public:
    explicit TFrmSuperUser(TMariaDbContaServicios& srv, QWidget* owner = nullptr);
    ~TFrmSuperUser() override;
    void CreateForm() override;
    void BtnOkClick();

    SuperUsuario& logica() { return *logica_; }

    TEdit* oNombre = nullptr;
    TEdit* oClave = nullptr;
    TEdit* oRepetir = nullptr;
    QLabel* oLblRepetir = nullptr;
    QLabel* oMensaje = nullptr;
    QPushButton* oBtnOk = nullptr;
    QPushButton* oBtnCancel = nullptr;

private:
    void muestra();
    std::unique_ptr<SuperUsuario> logica_;
};

}  // namespace tallyra
