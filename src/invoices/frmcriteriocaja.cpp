/*
 * Builds the cash-basis payments dialog on a PagosCriterioCaja loaded for one invoice, and the
 * record editor that edits one row of that list. The list form and the editor share the list's
 * DataSet oRS: the editor writes into it, and the list only sets lModificado and leaves saving to
 * Graba on "Aceptar cambios". The editor keeps the quota and total on screen and stores the quota
 * into the row when the base is left or the VAT type is chosen. TEditCuentaBancaria shows an
 * account in its picture's groups but stores it without blanks.
 */
#include "invoices/frmcriteriocaja.h"

#include <QAction>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/round.h"
#include "core/text.h"
#include "framework/browse.h"
#include "framework/colors.h"
#include "framework/controls.h"
#include "framework/qtext.h"
#include "framework/valueformat.h"
#include "masterdata/paginas.h"
#include "services/contaservicios.h"
#include "services/sqlconditions.h"
#include "shell/contashellservices.h"
#include "shell/frmmainmaster.h"

namespace tallyra {

namespace {

// Turns a UTF-8 literal with accented letters into a QString through the ANSI text the rest of the
// code uses.
QString q(std::u8string_view t) { return toQString(ansi(t)); }

const char* const kPicCuenta = "@!R AA99 9999 9999 99 9999999999";

}  // namespace

// TFrmCriterioCaja -------------------------------------------------------------------------------------

TFrmCriterioCaja::TFrmCriterioCaja(QWidget* owner) : TForm(owner) {
    SetCaption("Pagos por criterio de caja");
    nHelpId = kHelpId;
}

TFrmCriterioCaja::~TFrmCriterioCaja() {
    // The browse is a child widget and outlives the members, so it drops its pointer to
    // oPagos->oRS before that DataSet goes with oPagos.
    if (oBrowse) oBrowse->SetDataSet(nullptr);
}

void TFrmCriterioCaja::CreateForm() {
    // With no services nothing is built and oPagos stays null, which is why every action below
    // checks oPagos first.
    if (!OSRV) return;
    oPagos = std::make_unique<PagosCriterioCaja>(*OSRV);
    const QVariant asiento = property("nAsientoFac");
    const QVariant tipo = property("cIvaTipo");
    // Without the presets set by Carga, the list loads invoice entry 0 with type "S".
    oPagos->Carga(asiento.isValid() ? asiento.toLongLong() : 0,
                  tipo.isValid() ? fromQString(tipo.toString()) : std::string("S"));

    auto* v = new QVBoxLayout(this);
    oToolBar = new QToolBar(this);
    oToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    oActAnadir = oToolBar->addAction(q(u8"Añadir pago"));
    oActSuprimir = oToolBar->addAction(QStringLiteral("Suprirmir pago"));
    oActEditar = oToolBar->addAction(QStringLiteral("Editar pago"));
    oToolBar->addSeparator();
    oActAceptar = oToolBar->addAction(QStringLiteral("Aceptar cambios"));
    oActCancelar = oToolBar->addAction(QStringLiteral("Cancelar cambios"));
    v->addWidget(oToolBar);

    oBrowse = new TDBBrowse(this);
    oBrowse->SetDataSet(&oPagos->oRS);
    auto numero = [](const char* titulo, const char* campo, const char* picture, int ancho) {
        BrowseColumn c = fieldColumn(titulo, campo, ancho);
        c.cPicture = picture;
        return c;
    };
    oBrowse->SetColumns({
        fieldColumn("Fecha", "FecPago", 85),
        numero("Asiento", "AsientoPag", "@E 999,999,999", 80),
        fieldColumn("Tipo de IVA", "IvaDes", 160),
        numero("Base imponible", "BasePago", "@E 999,999,999.99", 110),
        numero("Cuota IVA", "IvaPago", "@E 99,999,999.99", 100),
        fieldColumn("Forma de pago", "FpaDes", 130),
        fieldColumn("Cuenta bancaria", "CuentaBancaria", 200),
        fieldColumn("Cheque bancario", "ChequeBancario", 140),
    });
    oBrowse->SetAlternateColor(kClrAlternate);
    oBrowse->SetReadOnly(true);
    oBrowse->OnDblClick = [this] { Edit(); };
    oBrowse->OnKeyDown = [this](int key, Qt::KeyboardModifiers m) {
        // The keypad modifier is ignored so that Insert and Delete on the numeric pad act too;
        // with Ctrl, Shift or Alt held the key goes on to the browse.
        if ((m & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        if (key == Qt::Key_Insert) return Append(), true;
        if (key == Qt::Key_Delete) return Delete(), true;
        return false;
    };
    oBrowse->setMinimumSize(900, 220);
    v->addWidget(oBrowse, 1);

    auto* nota = new QGroupBox(QStringLiteral("Nota importante"), this);
    auto* ln = new QVBoxLayout(nota);
    oNota = new QLabel(
        q(u8"Los registro de pagos por criterio de caja pueden ser un reflejo de un apunte contable, pero no "
          u8"necesariamente. Cuando esto es así la columna 'Asiento' indica el asiento contable del que proviene.  No "
          u8"obstante, cualquier campo del registro puede ser modificado y entonces se pierde la sincronización con su "
          u8"asiento contable. La supresión de un apunte contable o factura que tenga asimilado algún registro de "
          u8"criterio de caja provocará igualmente su supresión. \n\nSi una factura creada con criterio de caja, "
          u8"posteriormente se marca sin dicho criterio, todos los registros de criterio de caja para dicha factura "
          u8"deberán ser anulados completamente."),
        nota);
    oNota->setWordWrap(true);
    QPalette p = oNota->palette();
    p.setColor(QPalette::WindowText, fromColorRef(32896));
    oNota->setPalette(p);
    ln->addWidget(oNota);
    v->addWidget(nota);

    connect(oActAnadir, &QAction::triggered, this, [this] { Append(); });
    connect(oActSuprimir, &QAction::triggered, this, [this] { Delete(); });
    connect(oActEditar, &QAction::triggered, this, [this] { Edit(); });
    connect(oActAceptar, &QAction::triggered, this, [this] { ToolBar1Item5Click(); });
    connect(oActCancelar, &QAction::triggered, this, [this] { Cancelar(); });
}

int TFrmCriterioCaja::Carga(std::int64_t asientoFac, const std::string& ivaTipo) {
    setProperty("nAsientoFac", QVariant::fromValue<qlonglong>(asientoFac));
    setProperty("cIvaTipo", toQString(ivaTipo));
    return ShowModal();
}

// The editor works directly on the list's own oRS, so an accepted row is already in the list.
// Focus returns to the browse whether or not the dialog was accepted.
bool TFrmCriterioCaja::editor(bool alta) {
    if (!oPagos) return false;
    TFrmEdiCriterioCaja dlg(this, &oPagos->oRS, oPagos->cIvaTipo, oPagos->nAsientoFac);
    const bool ok = alta ? dlg.Append() : dlg.Edit();
    if (ok) oPagos->lModificado = true;
    oBrowse->setFocus();
    return ok;
}

bool TFrmCriterioCaja::Append() { return editor(true); }

bool TFrmCriterioCaja::Edit() {
    // Editing needs a current row; appending does not.
    if (!oPagos || oPagos->oRS.RecCount() == 0) return false;
    return editor(false);
}

bool TFrmCriterioCaja::Delete() {
    // Deleting needs a row and is refused in read-only mode before Suprime is asked.
    if (!oPagos || oPagos->oRS.RecCount() == 0 || SOLOLECTURA()) return false;
    return oPagos->Suprime();
}

void TFrmCriterioCaja::ToolBar1Item5Click() {
    if (!oPagos) return;
    // In read-only mode a changed list keeps the dialog open. An unchanged list still goes through
    // Graba.
    if (oPagos->lModificado && SOLOLECTURA()) return;
    // The dialog closes only when Graba succeeds; otherwise it stays open with the edits.
    if (oPagos->Graba()) End(kResultOk);
}

void TFrmCriterioCaja::Cancelar() { End(kResultCancel); }

// TEditCuentaBancaria ---------------------------------------------------------------------------------------

TEditCuentaBancaria::TEditCuentaBancaria(QWidget* parent, std::string dataField) : TEdit(parent, std::move(dataField)) {
    // The limit is 28 because the 24 account characters get the 4 blanks of the picture's groups.
    SetMaxLen(28);
    SetUpper(true);
}

std::string TEditCuentaBancaria::Formato(const std::string& cuenta) {
    std::string c;
    for (char ch : cuenta)
        if (ch != ' ') c += ch;
    // Any blanks already in the text are dropped first, so an account typed in other groups is
    // regrouped by the picture. An empty text stays empty rather than getting the picture applied
    // to nothing.
    return c.empty() ? c : sqlcond::allTrim(tallyra::displayText(Value::text(c), kPicCuenta));
}

void TEditCuentaBancaria::LoadFromField() {
    const Value v = fieldValue();
    loading_ = true;
    SetText(Formato(v.isText() ? v.asText() : std::string()));
    loading_ = false;
}

bool TEditCuentaBancaria::StoreToField() {
    std::string c;
    for (char ch : GetText())
        if (ch != ' ') c += ch;
    // Blanks are removed before storing, so the field only ever holds the bare characters whatever
    // grouping is on screen.
    return putValue(Value::text(c));
}

void TEditCuentaBancaria::focusOutEvent(QFocusEvent* e) {
    TEdit::focusOutEvent(e);
    const std::string f = Formato(GetText());
    // The text is rewritten only when the picture changes it, so leaving an already formatted
    // account does not touch it.
    if (f != GetText()) {
        loading_ = true;
        SetText(f);
        loading_ = false;
    }
}

// TFrmEdiCriterioCaja ---------------------------------------------------------------------------------------

TFrmEdiCriterioCaja::TFrmEdiCriterioCaja(QWidget* owner, DataSet* ds, const std::string& ivaTipo,
                                         std::int64_t asiento)
    : TFormInput(owner, ds), cIvaTipo_(ivaTipo.empty() ? std::string("S") : ivaTipo), nAsiento_(asiento) {
    SetCaption("Pago por criterio de caja");
    nHelpId = kHelpId;
}

TFrmEdiCriterioCaja::~TFrmEdiCriterioCaja() = default;

void TFrmEdiCriterioCaja::CreateForm() {
    if (!OSRV) return;
    // With no services there is no editor, and PreAppend and PreEdit then return false.
    oEditor = std::make_unique<EditorCriterioCaja>(*OSRV, cIvaTipo_, nAsiento_);
    auto* v = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    int r = 0;
    // Each call puts a label in column 0, the control in column 1 and an optional note in column
    // 2, then moves to the next row. Column 3 takes the spare width so the fields stay
    // left-aligned.
    auto fila = [&](const char8_t* titulo, QWidget* w, QWidget* extra = nullptr) {
        g->addWidget(etiqueta(this, titulo), r, 0);
        g->addWidget(w, r, 1, Qt::AlignLeft);
        if (extra) g->addWidget(extra, r, 2, Qt::AlignLeft);
        ++r;
    };
    // The invoice's entry is the row's key: the first bound control.
    oEdAsientoFac = new TNumEdit(this, "AsientoFac", "@E 999,999,999");
    oEdAsientoFac->setReadOnly(true);
    oEdAsientoFac->setFocusPolicy(Qt::NoFocus);
    anchoCampo(oEdAsientoFac, 11);
    fila(u8"Asiento Facturación:", oEdAsientoFac);
    oEdAsientoPag = new TNumEdit(this, "AsientoPag", "@E 999,999,999");
    oEdAsientoPag->setReadOnly(true);
    oEdAsientoPag->setFocusPolicy(Qt::NoFocus);
    anchoCampo(oEdAsientoPag, 11);
    fila(u8"Asiento de pago:", oEdAsientoPag, etiqueta(this, u8"(0 para manual)"));
    oDatFecPago = new TDateEdit(this, "FecPago");
    anchoCampo(oDatFecPago, 10);
    fila(u8"Fecha:", oDatFecPago);

    oCboTipoIva = new TComboBox(this, "CodIvaID");
    oCboFPago = new TComboBox(this, "FPagoID");
    // The widths are those of 44 and 30 'x' characters in the combo's own font.
    oCboTipoIva->setMinimumWidth(oCboTipoIva->fontMetrics().horizontalAdvance(QString(44, QLatin1Char('x'))));
    oCboFPago->setMinimumWidth(oCboFPago->fontMetrics().horizontalAdvance(QString(30, QLatin1Char('x'))));
    fila(u8"Tipo de IVA:", oCboTipoIva);
    fila(u8"Forma de pago:", oCboFPago);

    oEdBase = new TNumEdit(this, "BasePago", "@E 999,999,999.99");
    oEdIva = new TNumEdit(this, "IvaPago", "@E 99,999,999.99");
    anchoCampo(oEdBase, 14);
    anchoCampo(oEdIva, 14);
    fila(u8"Base imponible:", oEdBase);
    fila(u8"Cuota de IVA:", oEdIva);
    oLblTotal = new QLabel(this);
    oLblTotal->setFrameShape(QFrame::StyledPanel);
    oLblTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    anchoCampo(oLblTotal, 14);
    fila(u8"Total:", oLblTotal);
    oEdCuenta = new TEditCuentaBancaria(this, "CuentaBancaria");
    anchoCampo(oEdCuenta, 28);
    fila(u8"Cuenta corriente:", oEdCuenta);
    oEdCheque = new TEdit(this, "ChequeBancario");
    oEdCheque->SetMaxLen(28);
    anchoCampo(oEdCheque, 28);
    fila(u8"Cheque bancario:", oEdCheque);
    g->setColumnStretch(3, 1);
    v->addLayout(g);
    v->addWidget(AddOkCancelButtons());

    // The quota follows each keystroke of the base; it reaches the row once
    // the base is left (the row's other fields are shown again then).
    connect(oEdBase, &QLineEdit::textEdited, this, [this] { EdBaseChange(); });
    connect(oEdBase, &QLineEdit::editingFinished, this, [this] { oEdIva->StoreToField(); });
    // Choosing a type recomputes the quota from the base and stores it at once.
    connect(oCboTipoIva, &QComboBox::activated, this, [this] {
        EdBaseChange();
        oEdIva->StoreToField();
    });
    connect(oEdIva, &QLineEdit::textEdited, this, [this] { SetTotal(); });
}

void TFrmEdiCriterioCaja::recarga() {
    // The payment methods by their code: a list with gaps in its codes still
    // shows and stores the row's own method.
    std::vector<Value> codigos, ids;
    // Each value vector lines up index for index with the items given after it, so a combo index
    // maps to a VAT code or a payment method id.
    for (const TipoIvaPagina& t : oEditor->aTiposIva) codigos.push_back(Value::integer(t.codigo));
    for (const auto& [id, item] : oEditor->aFormasPago) ids.push_back(Value::integer(id));
    oCboTipoIva->SetItems(oEditor->ItemsTipos());
    oCboTipoIva->SetValues(codigos);
    oCboFPago->SetItems(oEditor->ItemsFormasPago());
    oCboFPago->SetValues(ids);
    // The fields are loaded only after the combos hold their items and values, so each combo can
    // select the row's stored value.
    for (DataControl* c : dataControls(this)) c->LoadFromField();
    SetTotal();
}

bool TFrmEdiCriterioCaja::PreAppend() {
    if (!oEditor || !oRS) return false;
    oEditor->PreAppend(*oRS);
    recarga();
    oDatFecPago->setFocus();
    return true;
}

bool TFrmEdiCriterioCaja::PreEdit() {
    if (!oEditor || !oRS) return false;
    oEditor->PreEdit(*oRS);
    recarga();
    oDatFecPago->setFocus();
    return true;
}

void TFrmEdiCriterioCaja::EdBaseChange() {
    if (!oEditor) return;
    // Shown, and stored with the other fields on "Aceptar": storing it now
    // would show every field of the row again under the user's typing.
    const int i = oCboTipoIva->currentIndex();
    // With nothing selected (index -1) or an index past the list, the quota is worked out for type
    // 0.
    const std::int64_t tipo =
        i >= 0 && i < static_cast<int>(oEditor->aTiposIva.size()) ? oEditor->aTiposIva[static_cast<std::size_t>(i)].codigo : 0;
    oEdIva->SetValue(oEditor->Cuota(tipo, oEdBase->GetValue().value_or(0)));
    SetTotal();
}

void TFrmEdiCriterioCaja::SetTotal() {
    const double total =
        fromCents(toCents(oEdBase->GetValue().value_or(0)) + toCents(oEdIva->GetValue().value_or(0)));
    oLblTotal->setText(toQString(displayText(Value::number(total, 0, 2), "@E 999,999,999.99")));
}

void TFrmEdiCriterioCaja::Accept() {
    // When a check fails the dialog stays open. Otherwise every control is stored before Aceptar
    // fills in the row's names.
    if (!CheckControls() || !oEditor || !oRS) return;
    StoreControls();
    oEditor->Aceptar(*oRS);
    End(kResultOk);
}

}  // namespace tallyra
