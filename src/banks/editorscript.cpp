/*
 * Builds the pieces of the bank-rule script editor. One is a fixed-width memo without wrapping,
 * where a bare Tab inserts three spaces instead of moving the focus. Another is a split button
 * whose menu lists the movement's fields. The rest are helpers that put a field reference at the
 * cursor or append a named sample script to the memo and its bound column.
 */
#include "banks/editorscript.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>

#include "banks/mantreglas.h"
#include "banks/prototipos.h"
#include "core/interaction.h"
#include "framework/qtext.h"

namespace tallyra {

namespace {

// The movement's fields the split button inserts.
const std::vector<std::string>& camposRegistro() {
    // The parenthesised hints such as "(N)" or "('99')" are menu text only; insertaCampoRegistro
    // cuts them off before inserting.
    static const std::vector<std::string> v = {
        "Entidad", "Oficina", "Cuenta", "FechaOp", "FechaVal", "CptoComun ('99')", "CptoPropio ('999')",
        "EntSal (E/S)", "Importe", "SdoInicial", "Docum (N)", "Refer1 (N)", "Refer2 (C)", "Concepto1",
        "Concepto2", "Diario", "CtaContaBco"};
    return v;
}

}  // namespace

MemoScript::MemoScript(QWidget* parent, std::string campo) : TMemo(parent, std::move(campo)) {
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab has to reach keyPressEvent as a key and not as a focus move.
    setTabChangesFocus(false);
}

void MemoScript::keyPressEvent(QKeyEvent* e) {
    // Only a Tab with no modifier is caught here; Shift+Tab and every other key go to TMemo.
    if (e->key() == Qt::Key_Tab && e->modifiers() == Qt::NoModifier) {
        if (!isReadOnly()) insertPlainText(QStringLiteral("   "));
        // The key is accepted even when the memo is read-only, so Tab never moves the focus out of
        // the script.
        e->accept();
        return;
    }
    TMemo::keyPressEvent(e);
}

QToolButton* botonRegistro(QWidget* parent, std::function<void(const std::string&)> inserta) {
    auto* b = new QToolButton(parent);
    b->setText("Registro bancario");
    b->setPopupMode(QToolButton::MenuButtonPopup);
    auto* menu = new QMenu(b);
    for (const std::string& c : camposRegistro()) menu->addAction(toQString(c), b, [inserta, c] { inserta(c); });
    b->setMenu(menu);
    // Pressing the button's main part also just opens the menu, so `inserta` runs only when a menu
    // item is chosen.
    QObject::connect(b, &QToolButton::clicked, b, &QToolButton::showMenu);
    return b;
}

void insertaCampoRegistro(TMemo* script, const std::string& item) {
    // "EntSal (E/S)" gives "oRegistro:EntSal". An item without " (" makes find return npos, and
    // substr then keeps the whole item: "Importe" gives "oRegistro:Importe".
    const std::size_t corte = item.find(" (");
    script->insertPlainText(toQString("oRegistro:" + item.substr(0, corte)));
    script->setFocus();
}

void anadePrototipo(TMemo* script, const char* nombre) {
    const std::string texto = scriptPrototipo(nombre);
    // An unknown name or a missing resource gives empty text; the user is stopped with a message
    // and the script is not touched.
    if (texto.empty()) {
        interaction().stop(msgRecursoPerdido(), "");
        return;
    }
    // The sample goes after the current text, not at the cursor, and is then stored when the memo
    // is bound.
    script->SetText(script->GetText() + texto);
    if (script->oDataSet()) script->StoreToField();
}

}  // namespace tallyra
