// The script editor of the bank rules' forms (the rule form, the rule
// wizard): a fixed-width field where Tab types three blanks, the split
// button "Registro bancario" whose items put "oRegistro:" and a field of
// the movement at the cursor, and the sample scripts appended on demand.
#pragma once

#include <functional>
#include <string>

#include "framework/controls.h"

class QToolButton;

namespace tallyra {

class MemoScript : public TMemo {
    Q_OBJECT
public:
    explicit MemoScript(QWidget* parent = nullptr, std::string campo = {});

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// "Registro bancario" with its menu of the movement's fields; `inserta`
// receives the item chosen (or the button's own press: the menu opens).
QToolButton* botonRegistro(QWidget* parent, std::function<void(const std::string&)> inserta);
// The item's field at the script's cursor: "oRegistro:" + the item up to " (".
void insertaCampoRegistro(TMemo* script, const std::string& item);
// Appends the sample script of that name; a missing resource is told.
void anadePrototipo(TMemo* script, const char* nombre);

}  // namespace tallyra
