// The login dialog (TFrmLogin): the company's name, the user's name (the
// system's login name proposed) and the password, masked. Each "Aceptar" is
// one attempt checked by the data services' CheckLogin under the attempt
// rule of the login (LoginAttempts): a wrong one is told and may be tried
// again, the fourth wrong one ends the dialog refused, as "Cancelar" does.
// The password typed is never shown, kept or written anywhere by the
// dialog: it goes to the check and the field is emptied.
#pragma once

#include <memory>
#include <string>

#include "framework/form.h"

class QLabel;
class QPushButton;

namespace tallyra {

class LoginAttempts;
class TContaServicios;
class TEdit;

class TFrmLogin : public TForm {
    Q_OBJECT
public:
    // `srv` checks the attempts; the owner defaults to the main window.
    explicit TFrmLogin(TContaServicios& srv, QWidget* owner = nullptr);
    ~TFrmLogin() override;
    void CreateForm() override;

    // The company's name in its group, and the user name proposed.
    void SetEmpresa(const std::string& nombre);
    void SetUsuario(const std::string& nombre);

    // One attempt: "Aceptar".
    void BtnOkClick();

    int nEmpCodigo = 0;
    int nIntento = 0;
    bool lOk = false;

    QLabel* oEmpresa = nullptr;
    TEdit* oNombre = nullptr;
    TEdit* oClave = nullptr;
    QPushButton* oBtnOk = nullptr;
    QPushButton* oBtnCancel = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<LoginAttempts> attempts_;
    std::string empresa_;
    std::string usuario_;
};

}  // namespace tallyra
