// The account field offered to the forms of scripts (TEditCuenta): an edit
// with a button ("lupa14") that opens the account selector and takes the
// chosen code; leaving the field looks the typed code up and keeps the
// account found, or empties the field when there is none. Both go through
// the program's BUSCACUENTA as scripts call it; while the program has no
// BUSCACUENTA the field keeps what was typed.
#pragma once

#include <string>

#include "framework/controls.h"

namespace tallyra::scripting {

class TEditCuenta : public TEdit {
    Q_OBJECT
public:
    explicit TEditCuenta(QWidget* parent = nullptr, std::string dataField = {});
    // The selector: BUSCACUENTA forced to show it.
    void BtnClick();
    // Leaving the field: the account the typed code names, or nothing.
    void Comprueba();
    std::string cNombre;  // the name of the account found or chosen

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    // BUSCACUENTA(@cCodigo, @cNombre, @nSaldo, lForzar); false when the
    // program has none.
    bool busca(std::string& codigo, bool forzar, bool& encontrada);
};

}  // namespace tallyra::scripting
