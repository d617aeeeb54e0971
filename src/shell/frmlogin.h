// The login dialog (TFrmLogin): the company's name, the user's name (the
// system's login name proposed) and the password, masked. Each "Aceptar" is
// one attempt checked by the data services' credential check; a wrong one
// is told and may be tried again, the fourth wrong one ends the dialog
// refused, as "Cancelar" does. The password typed is never shown, kept or
// written anywhere: it goes to the check and the field is emptied.
#pragma once

#include <functional>
#include <string>

#include "framework/form.h"

class QLabel;
class QPushButton;

namespace tallyra {

class TEdit;

class TFrmLogin : public TForm {
    Q_OBJECT
public:
    static constexpr int kMaxIntentos = 4;

    explicit TFrmLogin(QWidget* owner = nullptr);
    void CreateForm() override;

    // The company's name in its group, and the user name proposed.
    void SetEmpresa(const std::string& nombre);
    void SetUsuario(const std::string& nombre);

    // One attempt: "Aceptar".
    void BtnOkClick();

    // The credential check (the data services' CheckLogin); without one
    // nothing is accepted.
    std::function<bool(const std::string& usuario, const std::string& clave)> bCheckLogin;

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
    std::string empresa_;
    std::string usuario_;
};

}  // namespace tallyra
