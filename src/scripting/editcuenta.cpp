// The engine's headers come before Qt's, whose "slots" keyword is a macro.
#include "scripting/tscript.h"
#include "scripting/editcuenta.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>

#include "shell/icons.h"

namespace tallyra::scripting {

TEditCuenta::TEditCuenta(QWidget* parent, std::string dataField) : TEdit(parent, std::move(dataField)) {
    SetMaxLen(10);
    QAction* lupa = addAction(programIcon("buscar"), QLineEdit::TrailingPosition);
    lupa->setObjectName(QStringLiteral("lupa14"));
    connect(lupa, &QAction::triggered, this, [this] { BtnClick(); });
}

bool TEditCuenta::busca(std::string& codigo, bool forzar, bool& encontrada) {
    xbase::Engine& e = programScripts().engine();
    if (!e.function("BUSCACUENTA")) return false;
    auto cod = std::make_shared<Value>(Value::text(codigo));
    auto nom = std::make_shared<Value>(Value::text(""));
    auto saldo = std::make_shared<Value>(Value::number(0));
    Value r = e.call("BUSCACUENTA", {Value::ref(cod), Value::ref(nom), Value::ref(saldo), Value::logical(forzar)});
    encontrada = r.deref().asLogical();
    codigo = cod->deref().asText();
    cNombre = nom->deref().asText();
    return true;
}

void TEditCuenta::BtnClick() {
    std::string codigo = GetText();
    bool encontrada = false;
    if (busca(codigo, true, encontrada) && encontrada) {
        SetText(codigo);
        userEdited();
    }
    setFocus();
}

void TEditCuenta::Comprueba() {
    std::string codigo = GetText();
    if (codigo.empty()) return;
    bool encontrada = false;
    if (!busca(codigo, false, encontrada)) return;
    SetText(encontrada ? codigo : std::string());
    if (!encontrada) cNombre.clear();
    userEdited();
}

void TEditCuenta::focusOutEvent(QFocusEvent* e) {
    TEdit::focusOutEvent(e);
    // Only leaving for another control of the same form checks the code: a form
    // closing, another window or a menu taking the focus would otherwise open
    // the account selector over whatever comes next.
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason) return;
    QWidget* next = QApplication::focusWidget();
    if (!next || next->window() != window() || !window()->isVisible()) return;
    Comprueba();
}

}  // namespace tallyra::scripting
