/*
 * Shows an invoice's fields and sends what the user does on them to an EditorFactura model, which
 * computes every amount, lookup and result. Each keystroke is copied into the model and marks it
 * modified; leaving a field the user typed in runs a model action on the next turn of the event
 * loop, and then `muestra` redraws the whole page from the model. While `muestra` runs,
 * `mostrando_` is set so the signals raised by its own setters do not flow back into the model,
 * and `busca` keeps two lookups from running at once. Accepting asks the model for a result and
 * then keeps the page, closes it, moves focus to a field, or hands the invoice to a bank dialog. A
 * VAT combo lets the user pick a type by typing its one- or two-digit code.
 */
#include "invoices/fldfactura.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScopedValueRollback>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/qtext.h"
#include "framework/valueformat.h"
#include "invoices/tfacturacontable.h"
#include "masterdata/paginas.h"
#include "services/contaservicios.h"
#include "shell/contashellservices.h"
#include "shell/frmmainmaster.h"
#include "shell/tabsfolder.h"

namespace tallyra {

namespace {

// Default picture for amounts, used both by the read-only totals and by the numeric edits.
constexpr const char* kPicImporte = "@E 99,999,999.99";

// Formats `n` as a number with two decimals through the picture. It serves the labels that show
// totals, which the user never edits.
QString importe(double n, const char* picture = kPicImporte) {
    return toQString(displayText(Value::number(n, 0, 2), picture));
}

// The minimum width fits the widest amount the picture allows, with 16 pixels added for the frame
// and margins, so long figures are not cut.
TNumEdit* numEdit(QWidget* parent, const char* picture = kPicImporte) {
    auto* e = new TNumEdit(parent, {}, picture);
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("99.999.999,99")) + 16);
    return e;
}

// Builds a framed, selectable, read-only label. A nonzero `caracteres` sets its minimum width to
// that many 'X'; zero leaves the width to the layout.
QLabel* display(QWidget* parent, int caracteres = 0) {
    auto* l = new QLabel(parent);
    l->setFrameShape(QFrame::StyledPanel);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (caracteres) l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QString(caracteres, QLatin1Char('X'))));
    return l;
}

QLabel* derecha(QLabel* l) {
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QLabel* negrita(QLabel* l) {
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// Label whose text goes through `ansi` before display, as every fixed caption on the page does.
QLabel* texto(QWidget* parent, std::u8string_view t) { return new QLabel(toQString(ansi(t)), parent); }

// Writes only when the text differs, so a redraw leaves a field that already shows the model's
// value untouched.
void ponTexto(TEdit* e, const std::string& t) {
    if (e->GetText() != t) e->SetText(t);
}

// `GetValue` returns an optional, so an empty field never equals `n` and is always rewritten, even
// when `n` is zero.
void ponImporte(TNumEdit* e, double n) {
    if (e->GetValue() != n) e->SetValue(n);
}

// Same rule for dates: an empty or unreadable date field is always rewritten with the model's day.
void ponFecha(TDateEdit* e, std::int32_t d) {
    if (e->GetDate() != d) e->SetDate(d);
}

}  // namespace

// TComboIva ----------------------------------------------------------------------------------------------

TComboIva::TComboIva(QWidget* parent) : TComboBox(parent) {}

// Rebuilds the list from `tipos`, using each type's text for issued or received invoices. The
// current selection is kept by code: for example, with 21 selected and a new list of 10 and 21, 21
// stays selected. If the code is no longer in the list, the combo is left with no selection.
// `muestra` calls this for all three combos on every redraw.
void TComboIva::SetTipos(const std::vector<TipoIvaPagina>& tipos, bool repercutido) {
    std::vector<std::string> items;
    std::vector<std::int64_t> nuevos;
    for (const TipoIvaPagina& t : tipos) {
        items.push_back(t.Item(repercutido));
        nuevos.push_back(t.codigo);
    }
    std::vector<std::string> actuales;
    for (int i = 0; i < count(); ++i) actuales.push_back(fromQString(itemText(i)));
    // If the texts already match, the list, `codigos` and the selection are all left as they are,
    // so a redraw does not rebuild the combo.
    if (actuales == items) return;
    // Read before `codigos` is replaced, because `Codigo` indexes the old list.
    const std::int64_t antes = Codigo();
    codigos = std::move(nuevos);
    SetItems(items);
    SetCodigo(antes);
}

// A code of 0, or one not in the list, leaves no selection (-1). For example, with codigos {21,
// 10, 4}, SetCodigo(10) selects index 1.
void TComboIva::SetCodigo(std::int64_t codigo) {
    auto it = std::find(codigos.begin(), codigos.end(), codigo);
    setCurrentIndex(codigo == 0 || it == codigos.end() ? -1 : static_cast<int>(it - codigos.begin()));
}

// Returns 0 for no selection, or for an index beyond `codigos`, so 0 always means "no type".
std::int64_t TComboIva::Codigo() const {
    int i = currentIndex();
    return i >= 0 && i < static_cast<int>(codigos.size()) ? codigos[i] : 0;
}

// Digits pick a type by its code. With codes {1, 2, 21}, typing 2 selects 2, and a 1 typed within
// a second turns the buffer into "21", which selects 21. With codes {1, 3}, typing "13" matches
// nothing, so the buffer drops to "3" and selects 3. A third digit always starts a new buffer.
void TComboIva::keyPressEvent(QKeyEvent* e) {
    const QString t = e->text();
    if (e->modifiers() == Qt::NoModifier && t.size() == 1 && t[0].isDigit()) {
        // Two digits typed within a second make one code.
        if (!reloj_.isValid() || reloj_.elapsed() > 1000 || tecleado_.size() >= 2) tecleado_.clear();
        // `t[0]` was checked to be a digit, so the buffer only ever holds digits.
        tecleado_ += static_cast<char>(t[0].toLatin1());
        reloj_.restart();
        // `stoll` gets one or two digits, so it cannot fail on this input.
        auto it = std::find(codigos.begin(), codigos.end(), std::stoll(tecleado_));
        if (it == codigos.end() && tecleado_.size() == 2) {
            // The second digit starts a code of its own when the pair is none.
            tecleado_ = tecleado_.substr(1);
            it = std::find(codigos.begin(), codigos.end(), std::stoll(tecleado_));
        }
        if (it != codigos.end()) {
            setCurrentIndex(static_cast<int>(it - codigos.begin()));
            // `activated` is emitted as if the user had picked from the list, so the page's
            // handler applies the new type and recalculates.
            emit activated(currentIndex());
        } else {
            // When no code matches, the selection stays as it was.
            QApplication::beep();
        }
        return;
    }
    if ((e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace) && e->modifiers() == Qt::NoModifier) {
        // Delete and Backspace clear the type. The page's handler then reads `Codigo()` as 0.
        setCurrentIndex(-1);
        emit activated(-1);
        return;
    }
    // Any other key, or a digit typed with a modifier, gets the combo's default handling.
    TComboBox::keyPressEvent(e);
}

// TFldFactura --------------------------------------------------------------------------------------------

TFldFactura::TFldFactura(QWidget* parent) : TFormFolder(parent) {
    nImage = 8;
    nHelpId = kHelpId;
    // A new invoice shows the next free entry number, which any save elsewhere moves.
    lListsBooks = true;
}

TFldFactura::~TFldFactura() = default;

// Null while there is no model.
std::shared_ptr<TFacturaContable> TFldFactura::oFactura() const {
    return oEditor ? oEditor->oFactura : nullptr;
}

// `textEdited` fires only for the user's own typing, never for `SetText`, so `editados_` records
// just the fields the user changed. When the field is left, the action runs if the field was
// edited. With `siEditado` false, the action runs on every leave, edited or not; the subject,
// transfer-account and direct-account lookups use this.
void TFldFactura::alSalir(QWidget* campo, std::function<void()> accion, bool siEditado) {
    if (auto* e = qobject_cast<QLineEdit*>(campo))
        connect(e, &QLineEdit::textEdited, this, [this, campo] { editados_.insert(campo); });
    new FieldLeave(campo, oBtnCancel, [this, campo, siEditado, accion = std::move(accion)] {
        // Recalculations follow an edit: a field passed through leaves the
        // figures (and a description typed by hand) as they are.
        if (editados_.erase(campo) == 0 && siEditado) return;
        // After the focus has moved on: a lookup may open a selector.
        QTimer::singleShot(0, this, [this, accion] {
            // The delay lets focus settle, so the model and the redraw guard are checked again
            // here. The `this` context drops the call if the page is destroyed first.
            if (!oEditor || mostrando_) return;
            // `accion` is captured by reference, which holds because `busca` runs it before this
            // lambda returns.
            busca([this, &accion] {
                accion();
                // Redraws so the page shows whatever the action changed in the model.
                muestra();
            });
        });
    });
}

// Reentry guard: a lookup asked for while another is still running is dropped, not queued. The
// rollback resets `buscando_` to false when `buscar` returns or throws.
void TFldFactura::busca(const std::function<void()>& buscar) {
    if (buscando_) return;
    const QScopedValueRollback<bool> enCurso(buscando_, true);
    buscar();
}

// After the base class, refreshes only the entry-number label, and only when `ActualizaProbable`
// reports that the probable number changed. The rest of the page is not redrawn.
void TFldFactura::SetData() {
    TFormFolder::SetData();
    if (oEditor && oEditor->ActualizaProbable())
        oLblNumero->setText(toQString(displayText(Value::integer(oEditor->nNumero), "@E 99,999,999")));
}

// Ignored during `muestra`, so the page filling itself in does not mark the invoice as modified.
void TFldFactura::modificado() {
    if (mostrando_ || !oEditor) return;
    // Rechecks the invoice on each keystroke, so "Aceptar" is enabled or disabled as the user
    // types.
    oEditor->lModify = true;
    // "Aceptar" follows each keystroke: the last field typed need not be left first.
    oEditor->CheckFactura();
    estadoAceptar();
}

// When the invoice cannot be accepted, the model's `FaltaParaAceptar` text appears both as the
// button's tooltip and in the red label. Both are empty when it can be accepted, or when there is
// no model.
void TFldFactura::estadoAceptar() {
    const bool puede = oEditor && oEditor->lPuedeAceptar;
    oBtnOk->setEnabled(puede);
    const QString falta = puede || !oEditor ? QString() : toQString(oEditor->FaltaParaAceptar());
    oBtnOk->setToolTip(falta);
    oLblFalta->setText(falta);
}

// A read-only invoice never counts as unsaved, even after edits.
bool TFldFactura::HasUnsavedChanges() const { return oEditor && oEditor->lModify && !oEditor->lROnly; }

QWidget* TFldFactura::construyeGeneral() {
    auto* g = new QGroupBox(toQString(ansi(u8"Información general")), this);
    auto* l = new QGridLayout(g);
    auto* tipo = new QWidget(g);
    auto* th = new QHBoxLayout(tipo);
    th->setContentsMargins(0, 0, 0, 0);
    oRadRecibida = new QRadioButton(QStringLiteral("&Recibida"), tipo);
    oRadEmitida = new QRadioButton(QStringLiteral("&Emitida"), tipo);
    th->addWidget(oRadRecibida);
    th->addWidget(oRadEmitida);
    th->addStretch();
    l->addWidget(texto(g, u8"Tipo:"), 0, 0);
    l->addWidget(tipo, 0, 1, 1, 3);

    oDatFecha = new TDateEdit(g);
    oDatFechaOp = new TDateEdit(g);
    // Click focus only: Tab skips the operation date, and it is also left out of the tab order
    // built in `CreateForm`.
    oDatFechaOp->setFocusPolicy(Qt::ClickFocus);
    auto* lf = texto(g, u8"&Fecha Expedición:");
    lf->setBuddy(oDatFecha);
    l->addWidget(lf, 1, 0);
    l->addWidget(oDatFecha, 1, 1);
    l->addWidget(texto(g, u8"Fecha Operación:"), 1, 2);
    l->addWidget(oDatFechaOp, 1, 3);

    oEdDocum = new TEdit(g);
    oEdDocum->SetMaxLen(100);
    auto* ld = texto(g, u8"&Documento:");
    ld->setBuddy(oEdDocum);
    oEdAbono = new TEdit(g);
    oEdAbono->SetMaxLen(100);
    l->addWidget(ld, 2, 0);
    l->addWidget(oEdDocum, 2, 1);
    l->addWidget(texto(g, u8"Abona a:"), 2, 2);
    l->addWidget(oEdAbono, 2, 3);

    // `muestra` replaces this caption with the model's `cEtiquetaSujeto`. Making it the buddy lets
    // its mnemonic focus the subject field.
    oLblSujeto = texto(g, u8"&Proveedor:");
    oEdSujeto = new TEdit(g);
    // Ten uppercase characters at most.
    oEdSujeto->SetMaxLen(10);
    oEdSujeto->SetUpper(true);
    oEdSujeto->setToolTip(toQString(
        ansi(u8"<b>Opciones de búsqueda</b><br>Un número busca el tercero por su código.<br>Un punto seguido de "
             u8"cifras (.25) busca por las últimas cifras de su cuenta contable.<br>Un texto busca por el nombre; "
             u8"con el campo en blanco, o con el botón «...», se abre el selector de terceros.")));
    oLblSujeto->setBuddy(oEdSujeto);
    oBtnSujeto = botonPuntos(g);
    oLblCtaSujeto = display(g, 10);
    auto* sh = new QHBoxLayout;
    sh->addWidget(oEdSujeto);
    sh->addWidget(oBtnSujeto);
    sh->addWidget(oLblCtaSujeto);
    l->addWidget(oLblSujeto, 3, 0);
    l->addLayout(sh, 3, 1);
    oLblCif = display(g, 12);
    l->addWidget(texto(g, u8"CIF:"), 3, 2);
    l->addWidget(oLblCif, 3, 3);
    oLblNomSujeto = display(g, 30);
    l->addWidget(oLblNomSujeto, 4, 1, 1, 3);
    oEdConcepto = new TEdit(g);
    oEdConcepto->SetMaxLen(60);
    auto* lc = texto(g, u8"C&oncepto:");
    lc->setBuddy(oEdConcepto);
    l->addWidget(lc, 5, 0);
    l->addWidget(oEdConcepto, 5, 1, 1, 3);
    oLblPais = display(g, 3);
    l->addWidget(texto(g, u8"Pais:"), 6, 2);
    l->addWidget(oLblPais, 6, 3, Qt::AlignLeft);
    anchoCampo(oEdSujeto, 10);
    anchoCampo(oDatFecha, 10);
    anchoCampo(oDatFechaOp, 10);
    return g;
}

QWidget* TFldFactura::construyeImportes() {
    auto* g = new QGroupBox(QStringLiteral("Importes"), this);
    auto* l = new QGridLayout(g);
    auto* cabTipo = texto(g, u8"&Tipo de IVA /IGIC");
    l->addWidget(cabTipo, 0, 0);
    l->addWidget(texto(g, u8"Base imponible"), 0, 1);
    oLblCabCuota = texto(g, u8"Cuota");
    oLblCabRecargo = texto(g, u8"Recargo");
    l->addWidget(oLblCabCuota, 0, 2);
    l->addWidget(oLblCabRecargo, 0, 3);
    // Three VAT lines, each with a type, a base, a quota and a surcharge. Index `i` matches
    // `aLineas[i]` in the model.
    for (int i = 0; i < 3; ++i) {
        oCboIva[i] = new TComboIva(g);
        // Wide enough to show a type's full description.
        oCboIva[i]->setMinimumWidth(oCboIva[i]->fontMetrics().horizontalAdvance(QString(44, QLatin1Char('x'))));
        oEdBase[i] = numEdit(g);
        oEdIva[i] = numEdit(g);
        oEdRec[i] = numEdit(g);
        // The quotas are computed: Tab goes by them.
        oEdIva[i]->setFocusPolicy(Qt::ClickFocus);
        oEdRec[i]->setFocusPolicy(Qt::ClickFocus);
        l->addWidget(oCboIva[i], i + 1, 0);
        l->addWidget(oEdBase[i], i + 1, 1);
        l->addWidget(oEdIva[i], i + 1, 2);
        l->addWidget(oEdRec[i], i + 1, 3);
    }
    // The header's mnemonic goes to the first line's type.
    cabTipo->setBuddy(oCboIva[0]);
    // The invoice total is bold and shown beside its caption. The column totals sit under their
    // columns in row 4.
    oLblTotal = negrita(derecha(display(g, 12)));
    oLblTotBase = derecha(display(g, 12));
    oLblTotIva = derecha(display(g, 12));
    oLblTotRec = derecha(display(g, 12));
    auto* tf = negrita(texto(g, u8"Total factura:"));
    auto* th = new QHBoxLayout;
    th->addWidget(tf);
    th->addWidget(oLblTotal);
    l->addLayout(th, 4, 0, Qt::AlignRight);
    l->addWidget(oLblTotBase, 4, 1);
    l->addWidget(oLblTotIva, 4, 2);
    l->addWidget(oLblTotRec, 4, 3);
    oChkEvitarIva = new QCheckBox(toQString(ansi(u8"Evitar cálculos automáticos")), g);
    l->addWidget(oChkEvitarIva, 5, 0, 1, 4);
    return g;
}

QWidget* TFldFactura::construyeTraspaso() {
    auto* g = new QGroupBox(QStringLiteral("Traspaso a contabilidad de la base imponible"), this);
    auto* l = new QGridLayout(g);
    l->addWidget(texto(g, u8"Cuenta"), 0, 0);
    l->addWidget(texto(g, u8"Importe"), 0, 3);
    // Three transfer rows, each with an account, a lookup button, the account's name and an
    // amount, matching `aTraspasos[i]`.
    for (int i = 0; i < 3; ++i) {
        oEdTrasCta[i] = new TEdit(g);
        oEdTrasCta[i]->SetMaxLen(10);
        oEdTrasCta[i]->SetUpper(true);
        anchoCampo(oEdTrasCta[i], 10);
        oBtnTrasCta[i] = botonPuntos(g);
        oLblTrasNom[i] = display(g, 28);
        oEdTrasImp[i] = numEdit(g);
        l->addWidget(oEdTrasCta[i], i + 1, 0);
        l->addWidget(oBtnTrasCta[i], i + 1, 1);
        l->addWidget(oLblTrasNom[i], i + 1, 2);
        l->addWidget(oEdTrasImp[i], i + 1, 3);
    }
    oLblTotTraspaso = negrita(derecha(display(g, 12)));
    l->addWidget(texto(g, u8"Total traspaso"), 4, 2, Qt::AlignRight);
    l->addWidget(oLblTotTraspaso, 4, 3);
    return g;
}

QWidget* TFldFactura::construyeDerecha() {
    auto* w = new QWidget(this);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);

    auto* irpf = new QGroupBox(QStringLiteral("IRPF"), w);
    auto* li = new QGridLayout(irpf);
    oEdRetBase = numEdit(irpf);
    // The retention percentage uses a two-decimal picture up to 99.99.
    oEdRetPor = numEdit(irpf, "@E 99.99");
    oEdRetCuota = numEdit(irpf);
    li->addWidget(texto(irpf, u8"Base:"), 0, 0);
    li->addWidget(oEdRetBase, 0, 1);
    li->addWidget(texto(irpf, u8"% Retención:"), 0, 2);
    li->addWidget(oEdRetPor, 0, 3);
    li->addWidget(texto(irpf, u8"Cuota:"), 0, 4);
    li->addWidget(oEdRetCuota, 0, 5);
    v->addWidget(irpf);

    auto* asiento = new QGroupBox(QStringLiteral("Asiento"), w);
    auto* la = new QHBoxLayout(asiento);
    oLblNumero = negrita(derecha(display(asiento, 10)));
    oLblProbable = texto(asiento, u8"Probable");
    // Whether this check is enabled comes from the model (`lSinAsientoHabilitado`).
    oChkSinAsiento = new QCheckBox(QStringLiteral("&No crear asiento"), asiento);
    la->addWidget(oLblNumero);
    la->addWidget(oLblProbable);
    la->addStretch();
    la->addWidget(oChkSinAsiento);
    v->addWidget(asiento);

    auto* vto = new QGroupBox(QStringLiteral("&Vencimientos"), w);
    auto* lv = new QGridLayout(vto);
    oCboFPago = new TComboBox(vto);
    auto* lfp = texto(vto, u8"Forma de pago:");
    lfp->setBuddy(oCboFPago);
    // Focus sent to the group box goes to the payment-method combo.
    vto->setFocusProxy(oCboFPago);
    lv->addWidget(lfp, 0, 0);
    lv->addWidget(oCboFPago, 0, 1, 1, 3);
    lv->addWidget(texto(vto, u8"Contado"), 1, 1);
    lv->addWidget(texto(vto, u8"Fecha"), 1, 2);
    lv->addWidget(texto(vto, u8"Importe"), 1, 3);
    oEdContado = numEdit(vto);
    lv->addWidget(oEdContado, 2, 1);
    oChkDirecto = new QCheckBox(toQString(ansi(u8"Pago/Cobro directo:")), vto);
    oChkDirecto->setToolTip(toQString(ansi(u8"Se realiza igualmente el apunte de cobro o pago sobre la \r\n"
                                           u8"cuenta contable definida en la configuración de la empresa")));
    // The direct account field and its button are enabled only while the direct check is on and
    // allowed (see `muestra`).
    oEdCtaDirecto = new TEdit(vto);
    oEdCtaDirecto->SetMaxLen(10);
    oEdCtaDirecto->SetUpper(true);
    anchoCampo(oEdCtaDirecto, 10);
    oBtnCtaDirecto = botonPuntos(vto);
    oLblNomDirecto = display(vto, 20);
    auto* dh = new QHBoxLayout;
    dh->addWidget(oEdCtaDirecto);
    dh->addWidget(oBtnCtaDirecto);
    dh->addStretch(1);
    lv->addWidget(oChkDirecto, 3, 0);
    lv->addLayout(dh, 3, 1, 1, 3);
    // The account's name on a row of its own: beside the account it was cut
    // on a screen of 1366 pixels.
    lv->addWidget(oLblNomDirecto, 4, 0, 1, 4);
    // Due dates and their amounts fill rows 5 to 7, one row per `aVtos[i]`.
    for (int i = 0; i < 3; ++i) {
        oDatVto[i] = new TDateEdit(vto);
        anchoCampo(oDatVto[i], 10);
        oEdPago[i] = numEdit(vto);
        lv->addWidget(oDatVto[i], 5 + i, 2);
        lv->addWidget(oEdPago[i], 5 + i, 3);
    }
    oLblTotPagos = negrita(derecha(display(vto, 12)));
    lv->addWidget(negrita(texto(vto, u8"Total pagos:")), 8, 2, Qt::AlignRight);
    lv->addWidget(oLblTotPagos, 8, 3);
    oChkEvitarVto = new QCheckBox(toQString(ansi(u8"Evitar cálculos automáticos")), vto);
    lv->addWidget(oChkEvitarVto, 9, 0, 1, 4);
    v->addWidget(vto);

    // Two rows: in one the column would be too wide for the page beside the explorer bar.
    auto* fila = new QGridLayout;
    auto* tiq = new QGroupBox(QStringLiteral("Tiques (inicial-final)"), w);
    auto* lt = new QHBoxLayout(tiq);
    oEdTiqIni = numEdit(tiq, "@E 999,999,999");
    oEdTiqFin = numEdit(tiq, "@E 999,999,999");
    lt->addWidget(oEdTiqIni);
    lt->addWidget(oEdTiqFin);
    fila->addWidget(tiq, 0, 0, 1, 2);
    auto* clave = new QGroupBox(toQString(ansi(u8"Clave operación")), w);
    auto* lk = new QHBoxLayout(clave);
    oEdClaveOp = new TEdit(clave);
    // The operation key is a single uppercase character.
    oEdClaveOp->SetMaxLen(1);
    oEdClaveOp->SetUpper(true);
    anchoCampo(oEdClaveOp, 2);
    oBtnClave = new QPushButton(QStringLiteral("Info"), clave);
    // Not an auto-default button.
    oBtnClave->setAutoDefault(false);
    lk->addWidget(oEdClaveOp);
    lk->addWidget(oBtnClave);
    fila->addWidget(clave, 1, 0);
    auto* caja = new QGroupBox(QStringLiteral("Criterio de caja"), w);
    auto* lcj = new QHBoxLayout(caja);
    oChkCriterioCaja = new QCheckBox(QStringLiteral("Activo"), caja);
    oBtnCriterioCaja = new QPushButton(QStringLiteral("Pagos"), caja);
    oBtnCriterioCaja->setAutoDefault(false);
    lcj->addWidget(oChkCriterioCaja);
    lcj->addWidget(oBtnCriterioCaja);
    fila->addWidget(caja, 1, 1);
    v->addLayout(fila);

    auto* etiq = new QGroupBox(QStringLiteral("Etiquetas"), w);
    auto* le = new QVBoxLayout(etiq);
    oTreeEtiq = new QTreeWidget(etiq);
    oTreeEtiq->setHeaderHidden(true);
    oTreeEtiq->setRootIsDecorated(false);
    oTreeEtiq->setMinimumHeight(60);
    // Clicking the link clears every mark (see the handler in `CreateForm`).
    oHypEtiq = new QLabel(QStringLiteral("<a href=\"#\">Desmarcar todas</a>"), etiq);
    le->addWidget(oTreeEtiq);
    le->addWidget(oHypEtiq, 0, Qt::AlignRight);
    v->addWidget(etiq, 1);
    return w;
}

// Builds the model first, then the layout, the tab order and the bindings. It then lets the model
// load its lists, fills the payment methods and tags, and draws the page for the first time. The
// handlers connected here use `oEditor` only when they fire, so their order among themselves does
// not matter. The lists, however, must be filled before the first `muestra`.
void TFldFactura::CreateForm() {
    SetCaption("Factura");
    oEditor = std::make_unique<EditorFactura>(*OSRV);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(5, 5, 5, 5);
    auto* area = new QScrollArea(this);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto* cuerpo = new QWidget(area);
    auto* columnas = new QHBoxLayout(cuerpo);
    auto* izquierda = new QVBoxLayout;
    // The buttons first: the exits exclude "Cancelar".
    oBtnOk = new QPushButton(QStringLiteral("&Aceptar"), this);
    oBtnCancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    oBtnOk->setAutoDefault(true);
    oBtnCancel->setAutoDefault(true);
    // Stays disabled until `estadoAceptar` finds the invoice acceptable.
    oBtnOk->setEnabled(false);
    izquierda->addWidget(construyeGeneral());
    izquierda->addWidget(construyeImportes());
    izquierda->addWidget(construyeTraspaso());
    izquierda->addStretch();
    columnas->addLayout(izquierda, 3);
    columnas->addWidget(construyeDerecha(), 2);
    area->setWidget(cuerpo);
    raiz->addWidget(area, 1);
    auto* botones = new QHBoxLayout;
    oLblFalta = new QLabel(this);
    oLblFalta->setStyleSheet(QStringLiteral("color: #b00000"));
    botones->addWidget(oLblFalta);
    botones->addStretch();
    botones->addWidget(oBtnOk);
    botones->addWidget(oBtnCancel);
    raiz->addLayout(botones);

    // The order the keyboard goes through the page.
    std::vector<QWidget*> orden = {oRadRecibida, oRadEmitida, oDatFecha, oEdDocum, oEdAbono, oEdSujeto, oBtnSujeto,
                                   oEdConcepto};
    // Within each VAT line the order is type, base, quota, surcharge, so Tab runs across a row
    // before going down. The quotas still drop out of Tab because of their click focus.
    for (int i = 0; i < 3; ++i) orden.insert(orden.end(), {oCboIva[i], oEdBase[i], oEdIva[i], oEdRec[i]});
    orden.push_back(oChkEvitarIva);
    for (int i = 0; i < 3; ++i) orden.insert(orden.end(), {oEdTrasCta[i], oBtnTrasCta[i], oEdTrasImp[i]});
    orden.insert(orden.end(), {oEdRetBase, oEdRetPor, oEdRetCuota, oChkSinAsiento, oCboFPago, oEdContado,
                               oChkDirecto, oEdCtaDirecto, oBtnCtaDirecto});
    for (int i = 0; i < 3; ++i) orden.insert(orden.end(), {oDatVto[i], oEdPago[i]});
    orden.insert(orden.end(), {oChkEvitarVto, oEdTiqIni, oEdTiqFin, oEdClaveOp, oBtnClave, oChkCriterioCaja,
                               oBtnCriterioCaja, oTreeEtiq, oBtnOk, oBtnCancel});
    // Chains each widget to the next one, so the last link is Aceptar to Cancelar.
    for (std::size_t i = 1; i < orden.size(); ++i) QWidget::setTabOrder(orden[i - 1], orden[i]);

    // What the user types goes into the model as it is typed.
    auto enlazaTexto = [this](TEdit* e, std::string CamposFactura::*campo) {
        connect(e, &QLineEdit::textEdited, this, [this, e, campo] {
            if (mostrando_) return;
            oEditor.get()->*campo = e->GetText();
            modificado();
        });
    };
    // Takes an accessor that returns a reference, so the same helper can write to an array element
    // or to a plain member. An empty field is stored as 0.
    auto enlazaImporte = [this](TNumEdit* e, std::function<double&()> campo) {
        connect(e, &QLineEdit::textEdited, this, [this, e, campo] {
            if (mostrando_) return;
            campo() = e->GetValue().value_or(0);
            modificado();
        });
    };
    enlazaTexto(oEdDocum, &CamposFactura::cDocum);
    enlazaTexto(oEdAbono, &CamposFactura::cAbono);
    enlazaTexto(oEdSujeto, &CamposFactura::cSujeto);
    enlazaTexto(oEdConcepto, &CamposFactura::cConcepto);
    enlazaTexto(oEdCtaDirecto, &CamposFactura::cCtaDirecto);
    enlazaTexto(oEdClaveOp, &CamposFactura::cClaveOp);
    for (int i = 0; i < 3; ++i) {
        // `i` is captured by value, so each edit writes its own line.
        enlazaImporte(oEdBase[i], [this, i]() -> double& { return oEditor->aLineas[i].base; });
        enlazaImporte(oEdIva[i], [this, i]() -> double& { return oEditor->aLineas[i].iva; });
        enlazaImporte(oEdRec[i], [this, i]() -> double& { return oEditor->aLineas[i].rec; });
        enlazaImporte(oEdTrasImp[i], [this, i]() -> double& { return oEditor->aTraspasos[i].importe; });
        enlazaImporte(oEdPago[i], [this, i]() -> double& { return oEditor->aVtos[i].importe; });
        connect(oEdTrasCta[i], &QLineEdit::textEdited, this, [this, i] {
            if (mostrando_) return;
            oEditor->aTraspasos[i].cuenta = oEdTrasCta[i]->GetText();
            modificado();
        });
        connect(oDatVto[i], &QLineEdit::textEdited, this, [this, i] {
            if (mostrando_) return;
            // A date that cannot be read yet leaves the previous due date in the model, but still
            // marks the invoice as modified.
            if (std::optional<std::int32_t> d = oDatVto[i]->GetDate()) oEditor->aVtos[i].fecha = *d;
            modificado();
        });
    }
    enlazaImporte(oEdRetBase, [this]() -> double& { return oEditor->nRetBase; });
    enlazaImporte(oEdRetPor, [this]() -> double& { return oEditor->nRetPor; });
    enlazaImporte(oEdRetCuota, [this]() -> double& { return oEditor->nRetCuota; });
    enlazaImporte(oEdContado, [this]() -> double& { return oEditor->nContado; });
    // Ticket numbers are stored as whole numbers, cast from the edit's value (0 when empty).
    for (TNumEdit* e : {oEdTiqIni, oEdTiqFin})
        connect(e, &QLineEdit::textEdited, this, [this, e] {
            if (mostrando_) return;
            (e == oEdTiqIni ? oEditor->nTiqIni : oEditor->nTiqFin) =
                static_cast<std::int64_t>(e->GetValue().value_or(0));
            modificado();
        });
    // Typing in a date only marks the invoice as modified. The date itself reaches the model when
    // the field is left, through `SalidaFecha`.
    for (TDateEdit* e : {oDatFecha, oDatFechaOp}) connect(e, &QLineEdit::textEdited, this, [this] { modificado(); });

    // Fields left.
    for (TDateEdit* e : {oDatFecha, oDatFechaOp})
        alSalir(e, [this, e] {
            std::optional<std::int32_t> d = e->GetDate();
            // The first argument is true for the issue date and false for the operation date. An
            // empty field is passed as `kEmptyDay`.
            oEditor->SalidaFecha(e == oDatFecha, d.value_or(kEmptyDay));
        });
    alSalir(oEdDocum, [this] { oEditor->SetDocum(); });
    // The ticket range and the document number all feed `SetDocum`.
    alSalir(oEdTiqIni, [this] { oEditor->SetDocum(); });
    alSalir(oEdTiqFin, [this] { oEditor->SetDocum(); });
    // The subject is looked up on every leave, edited or not, with the flags the reverse of the
    // "..." button's.
    alSalir(oEdSujeto, [this] { oEditor->BuscaSujeto(false, true); }, false);
    for (int i = 0; i < 3; ++i) {
        // A changed base does not recalculate at once: `ForzarRecalculo` posts the recalculation,
        // which then runs in `WMFenwix`.
        alSalir(oEdBase[i], [this] { ForzarRecalculo(); });
        // A quota or surcharge typed by hand only redistributes the assignment; the lines are not
        // recalculated.
        alSalir(oEdIva[i], [this] { oEditor->CalculaAsignacion(); });
        alSalir(oEdRec[i], [this] { oEditor->CalculaAsignacion(); });
        // On leave the lookup gets `false`; the button below passes `true` for the same row.
        alSalir(oEdTrasCta[i], [this, i] { oEditor->SalidaTraspaso(i, false); }, false);
        alSalir(oEdTrasImp[i], [this] {
            oEditor->CalculaTraspaso(true);
            oEditor->CheckFactura();
        });
        alSalir(oEdPago[i], [this] { oEditor->CalculaVencimientos(true); });
        // The lookup runs inside `busca`, so it is dropped while another one is running. Focus
        // then returns to the account field.
        connect(oBtnTrasCta[i], &QPushButton::clicked, this, [this, i] {
            busca([this, i] {
                oEditor->SalidaTraspaso(i, true);
                muestra();
            });
            oEdTrasCta[i]->setFocus();
        });
        // Fires both for a pick from the list and for the signal TComboIva emits itself after a
        // typed code or Delete. It redraws at once and also posts the full recalculation.
        connect(oCboIva[i], &QComboBox::activated, this, [this, i] {
            if (mostrando_) return;
            oEditor->CambiaTipoIva(i, oCboIva[i]->Codigo());
            modificado();
            muestra();
            ForzarRecalculo();
        });
    }
    for (TNumEdit* e : {oEdRetBase, oEdRetPor, oEdRetCuota})
        alSalir(e, [this, e] {
            // A retention quota typed by hand is kept: only a change to the base or the percentage
            // recomputes it. The due dates are recalculated in every case.
            if (e != oEdRetCuota) oEditor->CalculaRetencion(true);
            oEditor->CalculaVencimientos();
            oEditor->CheckFactura();
        });
    alSalir(oEdContado, [this] { oEditor->CalculaVencimientos(true); });
    alSalir(oEdCtaDirecto, [this] { oEditor->SalidaDirecto(false); }, false);

    // Buttons, checks and lists.
    connect(oBtnSujeto, &QPushButton::clicked, this, [this] {
        busca([this] {
            oEditor->BuscaSujeto(true, false);
            muestra();
        });
        oEdSujeto->setFocus();
    });
    connect(oBtnCtaDirecto, &QPushButton::clicked, this, [this] {
        busca([this] {
            oEditor->SalidaDirecto(true);
            muestra();
        });
        oEdCtaDirecto->setFocus();
    });
    for (QRadioButton* r : {oRadRecibida, oRadEmitida})
        connect(r, &QRadioButton::clicked, this, [this, r] {
            // "Recibida" maps to "S" and "Emitida" to "R". Clicking the type already set does
            // nothing.
            const std::string tipo = r == oRadRecibida ? "S" : "R";
            if (mostrando_ || tipo == oEditor->cTipo) return;
            oEditor->SetTipo(tipo);
            modificado();
            muestra();
        });
    // The two "avoid automatic calculations" checks write straight into the model, without a
    // redraw.
    connect(oChkEvitarIva, &QCheckBox::clicked, this, [this](bool b) {
        oEditor->lEvitarIva = b;
        modificado();
    });
    connect(oChkEvitarVto, &QCheckBox::clicked, this, [this](bool b) {
        oEditor->lEvitarVto = b;
        modificado();
    });
    connect(oChkSinAsiento, &QCheckBox::clicked, this, [this](bool b) {
        oEditor->CambiaSinAsiento(b);
        modificado();
        muestra();
    });
    connect(oChkDirecto, &QCheckBox::clicked, this, [this](bool b) {
        oEditor->CambiaDirecto(b);
        modificado();
        muestra();
    });
    connect(oChkCriterioCaja, &QCheckBox::clicked, this, [this](bool b) {
        oEditor->CambiaCriterioCaja(b);
        modificado();
        muestra();
    });
    connect(oCboFPago, &QComboBox::activated, this, [this] {
        if (mostrando_) return;
        // The model maps the item's text back to a payment-method ID. Changing the method
        // recalculates the due dates before the redraw.
        oEditor->nFPagoID = EditorFactura::FPagoDeItem(oCboFPago->GetText());
        oEditor->CalculaVencimientos();
        oEditor->CheckFactura();
        modificado();
        muestra();
    });
    connect(oTreeEtiq, &QTreeWidget::itemChanged, this, [this] {
        // Needed because `setCheckState` in `muestra` also raises `itemChanged`.
        if (mostrando_) return;
        oEditor->aMarcadas = GETETIQINTREE(oTreeEtiq);
        modificado();
    });
    connect(oHypEtiq, &QLabel::linkActivated, this, [this] {
        oEditor->aMarcadas.clear();
        modificado();
        muestra();
    });
    // Opens an information dialog known by name; it does not touch the invoice.
    connect(oBtnClave, &QPushButton::clicked, this, [] { runDialog("ClaveOpInfo"); });
    connect(oBtnCriterioCaja, &QPushButton::clicked, this, [this] {
        // Sends the dialog the entry number and the invoice type.
        runDialog("CriterioCaja", {{"nAsientoFac", QVariant::fromValue<qlonglong>(oEditor->nNumero)},
                                   {"cIvaTipo", toQString(oEditor->cTipo)}});
    });
    connect(oBtnOk, &QPushButton::clicked, this, [this] { RunAction("BtnOkClick", [this] { BtnOkClick(); }); });
    connect(oBtnCancel, &QPushButton::clicked, this,
            [this] { RunAction("BtnCancelClick", [this] { BtnCancelClick(); }); });

    // FormInitialize: the lists of the page.
    oEditor->FormInitialize();
    // The list is filled by `FormInitialize` above and copied from the model before being set on
    // the combo. It starts with no selection until `muestra` picks the model's method.
    std::vector<std::string> formas = oEditor->aFormasPago;
    oCboFPago->SetItems(formas);
    oCboFPago->setCurrentIndex(-1);
    etiquetas();
    muestra();
}

// Rebuilds the tag list from the model with every item unchecked. `muestra` later sets the checks
// from `aMarcadas`. With no tags, the list is disabled.
void TFldFactura::etiquetas() {
    oTreeEtiq->clear();
    for (const std::string& e : oEditor->aEtiquetas) {
        auto* it = new QTreeWidgetItem(oTreeEtiq, QStringList{toQString(e)});
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(0, Qt::Unchecked);
    }
    oTreeEtiq->setEnabled(!oEditor->aEtiquetas.empty());
}

// Copies every model field into its control and every flag into the controls' enabled states.
// `mostrando_` stays set for the whole copy, so the edit, click and activation handlers it
// triggers return at once. It ends with `estadoAceptar`, so the Accept button follows the model as
// well.
void TFldFactura::muestra() {
    if (!oEditor) return;
    const EditorFactura& m = *oEditor;
    mostrando_ = true;
    SetCaption(m.cCaption);
    oRadRecibida->setChecked(m.cTipo == "S");
    // Any type other than "S" shows as Emitida.
    oRadEmitida->setChecked(m.cTipo != "S");
    oLblSujeto->setText(toQString(m.cEtiquetaSujeto));
    ponFecha(oDatFecha, m.dFecha);
    ponFecha(oDatFechaOp, m.dFechaOp);
    ponTexto(oEdDocum, m.cDocum);
    ponTexto(oEdAbono, m.cAbono);
    ponTexto(oEdSujeto, m.cSujeto);
    oLblCtaSujeto->setText(toQString(m.cCtaSujeto));
    oLblNomSujeto->setText(toQString(m.cNomSujeto));
    oLblCif->setText(toQString(m.cCif));
    oLblPais->setText(toQString(m.cPais));
    ponTexto(oEdConcepto, m.cConcepto);
    oLblCabCuota->setText(toQString(m.cCabCuota));
    oLblCabRecargo->setText(toQString(m.cCabRecargo));
    const auto& tipos = m.Tipos();
    for (int i = 0; i < 3; ++i) {
        // The combos use the issued-invoice texts whenever the type is not "S".
        oCboIva[i]->SetTipos(tipos, m.cTipo != "S");
        oCboIva[i]->SetCodigo(m.aLineas[i].codigo);
        ponImporte(oEdBase[i], m.aLineas[i].base);
        ponImporte(oEdIva[i], m.aLineas[i].iva);
        ponImporte(oEdRec[i], m.aLineas[i].rec);
        // The model decides, line by line, whether the base, quota and surcharge can be edited.
        // The type combo stays enabled.
        const bool activa = m.LineaHabilitada(i);
        for (QWidget* w : {static_cast<QWidget*>(oEdBase[i]), static_cast<QWidget*>(oEdIva[i]),
                           static_cast<QWidget*>(oEdRec[i])})
            w->setEnabled(activa);
        ponTexto(oEdTrasCta[i], m.aTraspasos[i].cuenta);
        oLblTrasNom[i]->setText(toQString(m.aTraspasos[i].nombre));
        ponImporte(oEdTrasImp[i], m.aTraspasos[i].importe);
        ponFecha(oDatVto[i], m.aVtos[i].fecha);
        ponImporte(oEdPago[i], m.aVtos[i].importe);
    }
    oLblTotal->setText(importe(m.nTotal));
    oLblTotBase->setText(importe(m.nTotBase));
    oLblTotIva->setText(importe(m.nTotIva));
    oLblTotRec->setText(importe(m.nTotRec));
    oChkEvitarIva->setChecked(m.lEvitarIva);
    oLblTotTraspaso->setText(importe(m.nTotTraspaso));
    ponImporte(oEdRetBase, m.nRetBase);
    ponImporte(oEdRetPor, m.nRetPor);
    ponImporte(oEdRetCuota, m.nRetCuota);
    oLblNumero->setText(toQString(displayText(Value::integer(m.nNumero), "@E 99,999,999")));
    oLblProbable->setVisible(m.lProbable);
    oChkSinAsiento->setChecked(m.lSinAsiento);
    oChkSinAsiento->setEnabled(m.lSinAsientoHabilitado);
    // Selects the last item whose ID matches the model's. For example, if the model's ID is 3 and
    // item 2 maps to 3, index 2 is selected. An ID of 0 leaves the combo with no selection, even
    // if some item maps to 0.
    int fp = -1;
    for (int i = 0; i < oCboFPago->count(); ++i)
        if (EditorFactura::FPagoDeItem(fromQString(oCboFPago->itemText(i))) == m.nFPagoID && m.nFPagoID) fp = i;
    oCboFPago->setCurrentIndex(fp);
    ponImporte(oEdContado, m.nContado);
    oChkDirecto->setChecked(m.lDirecto);
    oChkDirecto->setEnabled(m.lDirectoHabilitado);
    // The direct account can be edited only while the check is both on and allowed.
    oEdCtaDirecto->setEnabled(m.lDirecto && m.lDirectoHabilitado);
    oBtnCtaDirecto->setEnabled(m.lDirecto && m.lDirectoHabilitado);
    ponTexto(oEdCtaDirecto, m.cCtaDirecto);
    oLblNomDirecto->setText(toQString(m.cNomDirecto));
    oLblTotPagos->setText(importe(m.nTotPagos));
    oChkEvitarVto->setChecked(m.lEvitarVto);
    ponImporte(oEdTiqIni, static_cast<double>(m.nTiqIni));
    ponImporte(oEdTiqFin, static_cast<double>(m.nTiqFin));
    ponTexto(oEdClaveOp, m.cClaveOp);
    // Checks each tag whose text appears in `aMarcadas` and unchecks the rest.
    for (int i = 0; i < oTreeEtiq->topLevelItemCount(); ++i) {
        QTreeWidgetItem* it = oTreeEtiq->topLevelItem(i);
        const bool marcada = std::find(m.aMarcadas.begin(), m.aMarcadas.end(), fromQString(it->text(0))) !=
                             m.aMarcadas.end();
        it->setCheckState(0, marcada ? Qt::Checked : Qt::Unchecked);
    }
    oChkCriterioCaja->setChecked(m.lCriterioCaja);
    oBtnCriterioCaja->setEnabled(m.lPagosHabilitado);
    estadoAceptar();
    mostrando_ = false;
}

// Opening ------------------------------------------------------------------------------------------------

void TFldFactura::Alta(std::string_view tipo, std::int32_t fecha) {
    // The model sets up the new invoice, the page redraws, and the cursor starts on the issue
    // date.
    oEditor->Alta(tipo, fecha);
    muestra();
    oDatFecha->setFocus();
}

// The page is redrawn whatever `Edit` returns, but focus moves to the issue date only when the
// invoice loaded.
bool TFldFactura::Edit(std::int64_t asiento) {
    const bool ok = oEditor->Edit(asiento);
    muestra();
    if (ok) oDatFecha->setFocus();
    return ok;
}

// The journal is ignored: a new invoice opened this way is always of type "S", on the given date.
bool TFldFactura::AltaEn(const std::string&, std::int32_t fecha) {
    Alta("S", fecha);
    return true;
}

void TFldFactura::DesdeBancos(const MovimientoFactura& m, std::shared_ptr<TFacturaContable> factura) {
    oEditor->DesdeBancos(m, std::move(factura));
    muestra();
    oDatFecha->setFocus();
}

// Wraps the bank import's request. `OnBancoFin` reports the invoice to `OnDesdeBancos` when the
// result is OK, and null otherwise. The bank movement is copied field by field into a
// MovimientoFactura. An object that is not a TFacturaContable arrives as null. The return value
// only says whether a model exists.
bool TFldFactura::AbreDesdeBancos(const MovimientoBanco& m, std::shared_ptr<Object> objeto) {
    OnBancoFin = [this](int resultado) {
        if (OnDesdeBancos) OnDesdeBancos(resultado == kResultOk ? oFactura() : nullptr);
    };
    MovimientoFactura mf;
    mf.fechaOp = m.fecha;
    mf.documento = m.documento;
    mf.importe = m.importe;
    mf.ingreso = m.ingreso;
    mf.cuentaBanco = m.cuenta;
    DesdeBancos(mf, std::dynamic_pointer_cast<TFacturaContable>(std::move(objeto)));
    return oEditor != nullptr;
}

// The deferred recalculation -----------------------------------------------------------------------------------

void TFldFactura::ForzarRecalculo() { postDeferred(this, 1); }

// The base class handles the message first. Only value 1, the one posted by `ForzarRecalculo`,
// recalculates all amounts and redraws.
void TFldFactura::WMFenwix(long value) {
    TFormFolder::WMFenwix(value);
    if (value != 1 || !oEditor) return;
    oEditor->CalculaImportes();
    muestra();
}

// Accepting --------------------------------------------------------------------------------------------------

QWidget* TFldFactura::campoDe(EditorFactura::Foco foco) const {
    using F = EditorFactura::Foco;
    switch (foco) {
        case F::Fecha: return oDatFecha;
        case F::Documento: return oEdDocum;
        case F::Sujeto: return oEdSujeto;
        case F::TipoIva1: return oCboIva[0];
        case F::Base1: return oEdBase[0];
        case F::Base2: return oEdBase[1];
        case F::Base3: return oEdBase[2];
        case F::Vencimiento1: return oEdPago[0];
        case F::FechaVto1: return oDatVto[0];
        case F::FechaVto2: return oDatVto[1];
        case F::FechaVto3: return oDatVto[2];
        case F::CtaDirecto: return oEdCtaDirecto;
        case F::Traspaso1: return oEdTrasCta[0];
        case F::Traspaso2: return oEdTrasCta[1];
        case F::Traspaso3: return oEdTrasCta[2];
        case F::ImporteTraspaso1: return oEdTrasImp[0];
        case F::Ninguno: break;
    }
    return nullptr;
}

void TFldFactura::BtnOkClick() {
    if (!oEditor) return;
    // The button is pressed from the keyboard too: a read-only user is told.
    if (SOLOLECTURA()) return;
    // Asks the model for the outcome, then redraws before acting on it, so the page shows what the
    // model changed either way.
    EditorFactura::Aceptar r = oEditor->BtnOkClick();
    muestra();
    switch (r.resultado) {
        case EditorFactura::Resultado::Parado:
            if (QWidget* w = campoDe(r.foco)) {
                // Focus goes to the field the model names only if that field is enabled; otherwise
                // focus stays where it is.
                if (w->isEnabled()) refocus(w);
            }
            break;
        case EditorFactura::Resultado::Banco:
            // In bank mode the page stays open and the host receives the result through
            // `OnBancoFin`.
            if (OnBancoFin) OnBancoFin(kResultOk);
            break;
        case EditorFactura::Resultado::Cerrar:
            refrescaOrigen(*this);
            Close();
            break;
        case EditorFactura::Resultado::Siguiente:
            // "Siguiente" keeps the page open for the next invoice, with the cursor at the start
            // of the issue date.
            refrescaOrigen(*this);
            oDatFecha->setFocus();
            oDatFecha->setCursorPosition(0);
            break;
        // On failure nothing more happens beyond the redraw above.
        case EditorFactura::Resultado::Fallo: break;
    }
}

// In bank mode with a host waiting, cancelling tells the host instead of closing the page.
void TFldFactura::BtnCancelClick() {
    if (oEditor && oEditor->lBanco && OnBancoFin) {
        OnBancoFin(kResultCancel);
        return;
    }
    Close();
}

// Menus, keys, the account statement -------------------------------------------------------------------------

void TFldFactura::SetOptionLists() {
    // Acts only when the page sits in the main window and that window has an explorer bar. It
    // fills the maintenance list with the account statement, empties the procedures list, and puts
    // help and close-tab in the other list.
    TFrmMainMaster* main = oFrmMain();
    if (!main || !main->oExpBar || window() != main) return;
    TOptionList* m = main->oExpBar->oOpManten;
    m->Clear();
    m->AddItem("&Mostrar extracto", 4, [this] { RunAction("VerExtracto", [this] { VerExtracto(); }); });
    main->oExpBar->oOpProcs->Clear();
    TOptionList* o = main->oExpBar->oOpOther;
    o->Clear();
    o->AddItem("A&yuda", 5, [this] { RunAction("Ayuda", [this] { Ayuda(); }); });
    o->AddItem(ansi(u8"Cerrar pesta&ña"), 1, [this] { RunAction("Close", [this] { Close(); }); });
}

// Chooses the account from the focused field. In the subject field the model uses the subject's
// own account; in any other line edit it uses the field's text. Otherwise, or when the model finds
// no account, it beeps.
void TFldFactura::VerExtracto() {
    if (!oEditor) return;
    QWidget* foco = focusWidget();
    std::optional<std::pair<std::string, std::string>> cuenta;
    if (foco == oEdSujeto)
        cuenta = oEditor->CuentaExtracto({}, true);
    else if (auto* e = qobject_cast<QLineEdit*>(foco))
        cuenta = oEditor->CuentaExtracto(fromQString(e->text()), false);
    if (!cuenta) {
        interaction().beep();
        return;
    }
    verExtracto(this, cuenta->first, cuenta->second);
}

void TFldFactura::keyPressEvent(QKeyEvent* e) {
    // Enter moves on to the next field, as Tab does.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        focusNextChild();
        return;
    }
    // Every key other than a plain Enter or Return gets the base class's handling.
    TFormFolder::keyPressEvent(e);
}

}  // namespace tallyra
