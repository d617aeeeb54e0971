/*
 * Edits one collection or payment entry, held in a CobroPago model that the form owns as oCobro,
 * and lists the movements that can be reconciled against it in an editable grid. Each keystroke is
 * copied into the model at once, while lookups that depend on a whole field run only after the
 * field is left. muestra() then copies the whole model back into the widgets, with mostrando_ set
 * so that those writes are not taken as user input. Grid edits reach the form through the dataset
 * observer and are summed later, in WMFenwix. Every handler first checks oCobro, because
 * CreateForm builds nothing when there is no service object.
 */
#include "invoices/fldcobropago.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/interaction.h"
#include "core/round.h"
#include "core/text.h"
#include "entries/tasientocontable.h"
#include "framework/colors.h"
#include "framework/controls.h"
#include "framework/qtext.h"
#include "framework/valueformat.h"
#include "masterdata/paginas.h"
#include "services/contaservicios.h"
#include "shell/contashellservices.h"
#include "shell/frmmainmaster.h"

namespace tallyra {

namespace {

// The one picture shared by the amount edits, the grid's amount column and the read-only amount
// labels, so all of them show amounts the same way.
constexpr const char* kPicImporte = "@E 9,999,999.99";
// Windows' colour of inactive captions (system colour 3), behind an amount
// settled only in part.
constexpr long kClrParcial = 14405055;

// Formats an amount through kPicImporte, so the balance, sum and difference labels read like the
// amount fields beside them.
QString importe(double n) { return toQString(displayText(Value::number(n, 0, 2), kPicImporte)); }

// A framed read-only label that is at least as wide as `caracteres` 'X' glyphs in its own font;
// for example, display(g, 12, true) makes a right-aligned box wide enough for a 12-character
// amount.
QLabel* display(QWidget* parent, int caracteres, bool derecha = false) {
    auto* l = new QLabel(parent);
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QString(caracteres, QLatin1Char('X'))));
    if (derecha) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// Turns a UTF-8 literal into a QString through the same ansi conversion the model's texts use.
QString q(std::u8string_view t) { return toQString(ansi(t)); }

// Writes only a value that differs, so a redisplay leaves alone a field that already holds the
// model's text.
void ponTexto(TEdit* e, const std::string& t) {
    if (e->GetText() != t) e->SetText(t);
}

// GetValue gives an optional (see its value_or use in CreateForm), so an empty field compares
// unequal to any n and is filled; a field that already holds the same amount is not rewritten.
void ponImporte(TNumEdit* e, double n) {
    if (e->GetValue() != n) e->SetValue(n);
}

// Sets the label's text colour from a Windows-style colour reference, which is the form
// ColorDiferencia returns.
void pinta(QLabel* l, long colorRef) {
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, fromColorRef(colorRef));
    l->setPalette(p);
}

// The amount column: red for a line already reconciled, shaded when the
// amount to settle is not the line's; its editor says what its button does.
class DelegadoConciliacion : public EditBrowseDelegate {
public:
    // Keeps the grid so initStyleOption can reach the row and the dataset behind each painted
    // cell.
    explicit DelegadoConciliacion(TEditBrowse* grid) : EditBrowseDelegate(grid), grid_(grid) {}

    // The tooltip goes only on the amount column's editor, whose button restores the line's
    // original amount (see bBtnClick in construyeLista).
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* w = EditBrowseDelegate::createEditor(parent, option, index);
        if (index.column() == TFldCobroPago::kColImporte)
            w->setToolTip(q(u8"Pulse el botón para recuperar el valor original"));
        return w;
    }

protected:
    // Paints each amount cell from the dataset row behind it rather than from the model index,
    // because the reconciled flag and the second amount are not columns of the grid.
    void initStyleOption(QStyleOptionViewItem* opt, const QModelIndex& index) const override {
        EditBrowseDelegate::initStyleOption(opt, index);
        if (index.column() != TFldCobroPago::kColImporte) return;
        DataSetModel* m = grid_->gridModel();
        const DataSet::Row* r = m->rowAt(index.row());
        DataSet* ds = m->dataSet();
        if (!r || !ds) return;
        auto campo = [&](const char* nombre) -> Value {
            const int pos = ds->FieldPos(nombre);
            // FieldPos is one-based; a position of 0, or one past the row's size, yields an empty
            // Value, so a missing field neither colours nor shades the cell.
            return pos > 0 && pos <= static_cast<int>(r->size()) ? (*r)[pos - 1].deref() : Value();
        };
        if (campo(conc::PUNTEO2).asLogical()) opt->palette.setColor(QPalette::Text, fromColorRef(255));
        // Compared in cents so that floating noise does not count as a difference: 100.00 against
        // 60.00 gives 10000 against 6000 and the cell is shaded, while 0.1+0.2 against 0.3 both
        // give 30 and it is not.
        if (toCents(campo(conc::IMPORTE).asNumber()) != toCents(campo(conc::IMPORTE2).asNumber()))
            opt->backgroundBrush = fromColorRef(kClrParcial);
    }

private:
    TEditBrowse* grid_;
};

}  // namespace

// TBrowseConciliacion ---------------------------------------------------------------------------------------

TBrowseConciliacion::TBrowseConciliacion(QWidget* parent) : TEditBrowse(parent) {
    // Rows can only be edited, never added, and editing starts by typing, since a double-click and
    // Space are taken to reconcile the line.
    setItemDelegate(new DelegadoConciliacion(this));
    lAllowAppend = false;
    lAllowInsert = false;
    // An amount typed is written at once, so the sums follow it.
    gridModel()->lRowEdit = false;
    setEditTriggers(QAbstractItemView::AnyKeyPressed);
}

// A double-click on a cell that is current, or that GoToCell manages to move to, reconciles
// instead of opening an editor; when the move fails, the base class handles the click.
void TBrowseConciliacion::mouseDoubleClickEvent(QMouseEvent* e) {
    QModelIndex i = indexAt(e->position().toPoint());
    if (i.isValid() && (i == currentIndex() || GoToCell(i.row(), i.column()))) {
        if (OnConciliar) OnConciliar();
        e->accept();
        return;
    }
    TEditBrowse::mouseDoubleClickEvent(e);
}

// Only a Space with no modifier, while no cell editor is open, reconciles; inside an editor the
// space is typed as text.
void TBrowseConciliacion::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Space && e->modifiers() == Qt::NoModifier && !IsEditing()) {
        if (OnConciliar) OnConciliar();
        e->accept();
        return;
    }
    TEditBrowse::keyPressEvent(e);
}

// TFldCobroPago -----------------------------------------------------------------------------------------------

TFldCobroPago::TFldCobroPago(QWidget* parent) : TFormFolder(parent) {
    nImage = 27;
    nHelpId = kHelpId;
}

// Detaches the form as an observer and unbinds the grid before the model is destroyed, because the
// grid was bound to oCobro->oRSMain.
TFldCobroPago::~TFldCobroPago() {
    if (oCobro) {
        oCobro->oRSMain.removeObserver(this);
        if (oGrid) oGrid->SetDataSet(nullptr);
        oCobro.reset();
    }
}

// The action runs only if the field was typed into since it was last left: here only a QLineEdit's
// textEdited adds it to editados_, and erase returning 0 means nothing was typed. It is queued
// with a zero-delay timer so it runs after focus has moved on, and it is skipped while muestra is
// running or once the model is gone.
void TFldCobroPago::alSalir(QWidget* campo, std::function<void()> accion) {
    if (auto* e = qobject_cast<QLineEdit*>(campo))
        connect(e, &QLineEdit::textEdited, this, [this, campo] { editados_.insert(campo); });
    new FieldLeave(campo, oBtnCancel, [this, campo, accion = std::move(accion)] {
        if (editados_.erase(campo) == 0) return;
        // After the focus has moved on: a lookup may open a selector.
        QTimer::singleShot(0, this, [this, accion] {
            if (!oCobro || mostrando_) return;
            accion();
            muestra();
        });
    });
}

// The operation box: the collection or payment choice, the bank or cash account code (up to 10
// characters, in upper case) with its name and balance, and a bold amount. Column 4, the name,
// takes the spare width.
QWidget* TFldCobroPago::construyeOperacion() {
    auto* g = new QGroupBox(q(u8"Operación"), this);
    auto* l = new QGridLayout(g);
    oRadCobro = new QRadioButton(QStringLiteral("C&obro"), g);
    oRadPago = new QRadioButton(QStringLiteral("&Pago"), g);
    oRadCobro->setChecked(true);
    l->addWidget(oRadCobro, 0, 0);
    l->addWidget(oRadPago, 1, 0);

    auto* lBanco = new QLabel(QStringLiteral("&Banco o caja:"), g);
    oEdBanco = new TEdit(g);
    oEdBanco->SetMaxLen(10);
    oEdBanco->SetUpper(true);
    lBanco->setBuddy(oEdBanco);
    anchoCampo(oEdBanco, 10);
    oBtnBanco = botonPuntos(g);
    oNomBanco = display(g, 30);
    oSdoBanco = display(g, 12, true);
    l->addWidget(lBanco, 0, 1);
    l->addWidget(oEdBanco, 0, 2);
    l->addWidget(oBtnBanco, 0, 3);
    l->addWidget(oNomBanco, 0, 4);
    l->addWidget(new QLabel(QStringLiteral("Saldo:"), g), 0, 5);
    l->addWidget(oSdoBanco, 0, 6);

    auto* lImporte = new QLabel(QStringLiteral("&Importe:"), g);
    oEdImporte = new TNumEdit(g, {}, kPicImporte);
    QFont f = oEdImporte->font();
    f.setBold(true);
    oEdImporte->setFont(f);
    anchoCampo(oEdImporte, 12);
    lImporte->setBuddy(oEdImporte);
    l->addWidget(lImporte, 1, 1);
    l->addWidget(oEdImporte, 1, 2, 1, 2, Qt::AlignLeft);
    l->setColumnStretch(4, 1);
    return g;
}

// Needs oCobro to exist already, because the grid is bound to the model's dataset here; CreateForm
// creates the model before it calls this.
QWidget* TFldCobroPago::construyeLista() {
    auto* g = new QGroupBox(q(u8"Po&sibles para conciliación"), this);
    auto* l = new QGridLayout(g);
    oGrid = new TBrowseConciliacion(g);
    oBrowse = oGrid;
    oGrid->SetDataSet(&oCobro->oRSMain);
    BrowseColumn importe = fieldColumn("Importe", conc::IMPORTE, 110);
    importe.cPicture = kPicImporte;
    importe.lEditable = true;
    importe.cToolTip = ansi(u8"El importe en color rojo significa que este movimiento ya ha sido conciliado");
    // The amount editor's button puts the model's original amount back and then redisplays, so the
    // sums follow.
    importe.bBtnClick = [this] {
        if (!oCobro) return;
        oCobro->RecuperaImporte();
        muestra();
    };
    BrowseColumn c = fieldColumn("C", conc::PUNTEO, 30);
    c.kind = BrowseColumn::Kind::Check;
    c.lEditable = true;
    c.cToolTip = "Conciliar";
    oGrid->SetColumns({fieldColumn("Fecha", conc::FECHA, 85), fieldColumn("Cuenta", conc::CUENTA, 90),
                       fieldColumn(ansi(u8"Descripción"), conc::CONCEPTO, 300), importe,
                       fieldColumn("Vencimiento", conc::FECVENCIM, 85), c});
    oGrid->OnConciliar = [this] { BtnConciliarClick(); };
    l->addWidget(oGrid, 0, 0, 2, 1);

    auto* botones = new QVBoxLayout;
    auto boton = [g, botones](const char8_t* texto, const char8_t* ayuda) {
        auto* b = new QPushButton(q(texto), g);
        b->setToolTip(q(ayuda));
        botones->addWidget(b);
        return b;
    };
    oBtnConciliar = boton(u8"Co&nciliar", u8"Conciliar el movimiento");
    oBtnEditar = boton(u8"&Editar", u8"Modificar el importe conciliando el movimiento");
    oBtnCuenta = boton(u8"C&uenta", u8"Mostrar todos los movimientos de una cuenta contable");
    // Both buttons reuse the same tooltip text; the Discard one is turned into rich text below.
    oBtnCuentasTipo = boton(u8"Cue&ntas tipo", u8"Mostrar todos los movimientos de las cuentas tipo. \r\n"
                                               u8"Para cobro: cuentas '43', para pagos: cuentas '40' y '41'");
    oBtnImporte = boton(u8"I&mporte", u8"Mostrar todos los movimientos sin conciliar del importe a saldar");
    oBtnDescartar = boton(u8"Descartar", u8"Descarta el registro activo, marcándolo como\r\nconciliado pero sin "
                                         u8"que afecta a la operación actual");
    // Rich-text tooltip: a bold title, with the plain tooltip's \r\n line breaks turned into <br>
    // so it still wraps in HTML.
    oBtnDescartar->setToolTip(QStringLiteral("<b>Descartar</b><br>") +
                              oBtnDescartar->toolTip().replace(QStringLiteral("\r\n"), QStringLiteral("<br>")));
    botones->addStretch(1);
    l->addLayout(botones, 0, 1, 2, 1);

    auto* pie = new QHBoxLayout;
    oChkTodos = new QCheckBox(QStringLiteral("Mostrar todos los movimientos (incluso los ya conciliados)"), g);
    pie->addWidget(oChkTodos);
    pie->addStretch(1);
    pie->addWidget(new QLabel(QStringLiteral("Suma:"), g));
    oSuma = display(g, 12, true);
    pie->addWidget(oSuma);
    l->addLayout(pie, 2, 0, 1, 2);
    l->setRowStretch(1, 1);
    l->setColumnStretch(0, 1);
    return g;
}

// The bottom row of the form: an expenses account and amount, with a check that keeps them out of
// the operation's amount, then the entry's description (up to 60 characters), then the bold
// difference box.
QWidget* TFldCobroPago::construyeGastos() {
    auto* w = new QWidget(this);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);

    auto* gGastos = new QGroupBox(QStringLiteral("Gastos o comisiones"), w);
    auto* lg = new QGridLayout(gGastos);
    oEdCtaGastos = new TEdit(gGastos);
    oEdCtaGastos->SetMaxLen(10);
    oEdCtaGastos->SetUpper(true);
    anchoCampo(oEdCtaGastos, 10);
    oBtnCtaGastos = botonPuntos(gGastos);
    oNomGastos = display(gGastos, 24);
    auto* lImporte = new QLabel(QStringLiteral("Impo&rte:"), gGastos);
    oEdGastos = new TNumEdit(gGastos, {}, kPicImporte);
    anchoCampo(oEdGastos, 12);
    lImporte->setBuddy(oEdGastos);
    oChkGastosAparte = new QCheckBox(q(u8"No incluidos en el importe de la operación"), gGastos);
    lg->addWidget(oEdCtaGastos, 0, 0);
    lg->addWidget(oBtnCtaGastos, 0, 1);
    lg->addWidget(oNomGastos, 0, 2, 1, 2);
    lg->addWidget(lImporte, 1, 0);
    lg->addWidget(oEdGastos, 1, 1, 1, 2, Qt::AlignLeft);
    lg->addWidget(oChkGastosAparte, 2, 0, 1, 4);
    h->addWidget(gGastos);

    auto* gConcepto = new QGroupBox(q(u8"&Descripción del apunte"), w);
    auto* lc = new QVBoxLayout(gConcepto);
    oEdConcepto = new TEdit(gConcepto);
    oEdConcepto->SetMaxLen(60);
    lc->addWidget(oEdConcepto);
    lc->addStretch(1);
    h->addWidget(gConcepto, 1);

    auto* gDiferencia = new QGroupBox(QStringLiteral("Diferencia"), w);
    auto* ldif = new QVBoxLayout(gDiferencia);
    oDiferencia = display(gDiferencia, 12, true);
    QFont f = oDiferencia->font();
    f.setBold(true);
    oDiferencia->setFont(f);
    ldif->addWidget(oDiferencia);
    ldif->addStretch(1);
    h->addWidget(gDiferencia);
    return w;
}

// Without a service object the form gets only its caption and no widgets. That is why every other
// method tests oCobro before it does anything.
void TFldCobroPago::CreateForm() {
    SetCaption("Asiento de cobro o pago");
    if (!OSRV) return;
    oCobro = std::make_unique<CobroPago>(*OSRV);
    // The form observes the model's dataset, so grid edits come back through dataSetRowChanged and
    // row moves through dataSetMoved.
    oCobro->oRSMain.addObserver(this);
    oRSMain = &oCobro->oRSMain;

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(5, 5, 5, 5);
    CabeceraAsiento arriba = cabeceraAsiento(this);
    oCboTipo = arriba.tipo;
    oDatFecha = arriba.fecha;
    oNomCta = arriba.nombre;
    oSdoCta = arriba.saldo;
    oEdAsiento = arriba.numero;
    oLblProbable = arriba.probable;
    v->addLayout(arriba.fila);
    v->addWidget(construyeOperacion());
    v->addWidget(construyeLista(), 1);
    v->addWidget(construyeGastos());
    auto* abajo = new QHBoxLayout;
    abajo->addStretch(1);
    oBtnOk = new QPushButton(QStringLiteral("&Aceptar"), this);
    oBtnOk->setEnabled(false);
    oBtnCancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    abajo->addWidget(oBtnOk);
    abajo->addWidget(oBtnCancel);
    v->addLayout(abajo);

    // What the user types goes to the model.
    connect(oCboTipo, &QComboBox::activated, this, [this] { oCobro->cDiario = oCboTipo->GetText(); });
    // The model's date changes only while the text parses as a date, so an unfinished date keeps
    // the last valid one.
    connect(oDatFecha, &QLineEdit::textEdited, this, [this] {
        if (std::optional<std::int32_t> d = oDatFecha->GetDate()) oCobro->dFecha = *d;
    });
    connect(oEdBanco, &QLineEdit::textEdited, this, [this] { oCobro->cBanco = oEdBanco->GetText(); });
    // An amount that does not parse, or an emptied field, keeps the model's previous amount rather
    // than setting it to zero.
    connect(oEdImporte, &QLineEdit::textEdited, this,
            [this] { oCobro->nImporte = oEdImporte->GetValue().value_or(oCobro->nImporte); });
    connect(oEdCtaGastos, &QLineEdit::textEdited, this, [this] { oCobro->cCtaGastos = oEdCtaGastos->GetText(); });
    connect(oEdGastos, &QLineEdit::textEdited, this,
            [this] { oCobro->nGastos = oEdGastos->GetValue().value_or(oCobro->nGastos); });
    connect(oEdConcepto, &QLineEdit::textEdited, this, [this] { oCobro->cConcepto = oEdConcepto->GetText(); });

    // Fields left.
    alSalir(oEdBanco, [this] {
        if (!oCobro->SalidaBanco(false)) refocus(oEdBanco);
    });
    alSalir(oEdImporte, [this] { oCobro->BuscaPorImporte(); });
    alSalir(oEdCtaGastos, [this] { oCobro->SalidaGastos(); });
    alSalir(oEdGastos, [this] { oCobro->CalculaImportes(); });

    // Buttons and checks.
    connect(oBtnBanco, &QPushButton::clicked, this, [this] {
        // The dots button calls SalidaBanco with true, unlike the leave path, and then returns
        // focus to the code field.
        oCobro->SalidaBanco(true);
        muestra();
        oEdBanco->setFocus();
    });
    connect(oBtnCtaGastos, &QPushButton::clicked, this, [this] {
        oCobro->SalidaGastos(true);
        muestra();
        oEdCtaGastos->setFocus();
    });
    for (QRadioButton* r : {oRadCobro, oRadPago})
        connect(r, &QRadioButton::clicked, this, [this, r] {
            const bool cobro = r == oRadCobro;
            if (mostrando_ || cobro == oCobro->lCobro) return;
            oCobro->CambiaTipo(cobro);
            muestra();
        });
    connect(oChkTodos, &QCheckBox::clicked, this, [this](bool b) {
        oCobro->CambiaTodos(b);
        muestra();
    });
    connect(oChkGastosAparte, &QCheckBox::clicked, this, [this](bool b) {
        oCobro->lGastosAparte = b;
        oCobro->CalculaImportes();
        muestra();
    });
    connect(oBtnConciliar, &QPushButton::clicked, this, [this] { BtnConciliarClick(); });
    connect(oBtnEditar, &QPushButton::clicked, this, [this] { BtnEditarClick(); });
    connect(oBtnCuenta, &QPushButton::clicked, this, [this] { RunAction("BuscaPorCuenta", [this] { BuscaPorCuenta(); }); });
    connect(oBtnCuentasTipo, &QPushButton::clicked, this,
            [this] { RunAction("BuscaPorCuentasTipo", [this] { BuscaPorCuentasTipo(); }); });
    connect(oBtnImporte, &QPushButton::clicked, this,
            [this] { RunAction("BuscaPorImporte", [this] { BuscaPorImporte(); }); });
    connect(oBtnDescartar, &QPushButton::clicked, this,
            [this] { RunAction("BtnDescartarClick", [this] { BtnDescartarClick(); }); });
    connect(oBtnOk, &QPushButton::clicked, this, [this] { RunAction("BtnOkClick", [this] { BtnOkClick(); }); });
    connect(oBtnCancel, &QPushButton::clicked, this,
            [this] { RunAction("BtnCancelClick", [this] { BtnCancelClick(); }); });
    // Enter in the journal and date moves on; the date's caret goes to its start.
    oCboTipo->installEventFilter(this);
    oDatFecha->installEventFilter(this);
    muestra();
}

bool TFldCobroPago::eventFilter(QObject* watched, QEvent* event) {
    // The caret is moved after Qt has handled the focus-in itself, which could otherwise place it
    // somewhere else.
    if (watched == oDatFecha && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, oDatFecha, [this] { oDatFecha->setCursorPosition(0); });
    if (event->type() == QEvent::KeyPress && (watched == oCboTipo || watched == oDatFecha)) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Masking KeypadModifier lets keypad Enter count as well, while Shift+Enter or Ctrl+Enter
        // is left to the control.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
            (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // The key is consumed so the combo or date edit does not act on it as well.
            focusNextChild();
            return true;
        }
    }
    return TFormFolder::eventFilter(watched, event);
}

// The same Return and Enter rule for keys that reach the form itself: each moves to the next
// control.
void TFldCobroPago::keyPressEvent(QKeyEvent* e) {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
        (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        focusNextChild();
        return;
    }
    TFormFolder::keyPressEvent(e);
}

// Showing ----------------------------------------------------------------------------------------------------

void TFldCobroPago::muestra() {
    // The mostrando_ flag marks every widget write below as a redisplay: the leave actions, the
    // radio clicks and dataSetRowChanged all test it and do nothing while it is set.
    if (!oCobro) return;
    const CobroPago& m = *oCobro;
    mostrando_ = true;
    SetCaption(m.cCaption);
    eligeDiario(oCboTipo, m.cDiario);
    // The date is set only when it differs, so a redisplay keeps what the user is typing in that
    // field.
    if (oDatFecha->GetDate() != m.dFecha) oDatFecha->SetDate(m.dFecha);
    oEdAsiento->setText(toQString(displayText(Value::integer(m.nNumero), "@E 9,999,999")));
    oLblProbable->setVisible(m.lProbable);
    oRadCobro->setChecked(m.lCobro);
    oRadPago->setChecked(!m.lCobro);
    oRadCobro->setEnabled(m.lTipoHabilitado);
    oRadPago->setEnabled(m.lTipoHabilitado);
    ponTexto(oEdBanco, m.cBanco);
    oEdBanco->setEnabled(m.lBancoHabilitado);
    oBtnBanco->setEnabled(m.lBancoHabilitado);
    oNomBanco->setText(toQString(m.cNomBanco));
    oSdoBanco->setText(importe(m.nSdoBanco));
    ponImporte(oEdImporte, m.nImporte);
    oBtnConciliar->setEnabled(m.lConciliarHabilitado);
    oBtnEditar->setEnabled(m.lConciliarHabilitado);
    oChkTodos->setChecked(m.lTodos);
    oSuma->setText(importe(m.nSuma));
    ponTexto(oEdCtaGastos, m.cCtaGastos);
    oNomGastos->setText(toQString(m.cNomGastos));
    ponImporte(oEdGastos, m.nGastos);
    oChkGastosAparte->setChecked(m.lGastosAparte);
    ponTexto(oEdConcepto, m.cConcepto);
    oDiferencia->setText(importe(m.nDiferencia));
    pinta(oDiferencia, m.ColorDiferencia());
    oBtnOk->setEnabled(m.lPuedeAceptar);
    cuentaActiva();
    // Repaints the grid so the amount column's colours and shading follow the model's current
    // flags.
    oGrid->viewport()->update();
    mostrando_ = false;
}

// The account line follows the grid's current row; the balance is shown only when the account has
// a name.
void TFldCobroPago::cuentaActiva() {
    oNomCta->setText(toQString(oCobro->NombreCuentaActiva()));
    oSdoCta->setText(oCobro->NombreCuentaActiva().empty() ? QString() : importe(oCobro->SaldoCuentaActiva()));
}

// Called for every row change, including the model's own writes; while muestra is running none of
// them asks for a recalculation.
void TFldCobroPago::dataSetRowChanged(DataSet&, long) {
    // An amount or a "C" changed in the grid: the sums follow once the edit is over.
    if (!mostrando_) ForzarRecalculo();
}

void TFldCobroPago::dataSetMoved(DataSet&) {
    if (oCobro) cuentaActiva();
}

// The recalculation does not run inside the dataset notification: it is posted and done later, by
// WMFenwix with value 1.
void TFldCobroPago::ForzarRecalculo() { postDeferred(this, 1); }

// The base class sees every value first; only value 1 triggers a recalculation. The amounts are
// checked before they are summed, and then the form is redrawn.
void TFldCobroPago::WMFenwix(long value) {
    TFormFolder::WMFenwix(value);
    if (value != 1 || !oCobro) return;
    oCobro->CompruebaImportes();
    oCobro->CalculaImportes();
    muestra();
}

// Opening ----------------------------------------------------------------------------------------------------

void TFldCobroPago::Alta(const std::string& diario, std::int32_t fecha) {
    if (!oCobro) return;
    oCobro->Alta(diario, fecha);
    muestra();
    oCboTipo->setFocus();
}

// Always reports success; the new entry is started by Alta.
bool TFldCobroPago::AltaEn(const std::string& diario, std::int32_t fecha) {
    Alta(diario, fecha);
    return true;
}

// The entry object passed in is not used here; the model is filled from the bank movement alone,
// and focus goes to Reconcile.
bool TFldCobroPago::DesdeBancos(const MovimientoBanco& m, std::shared_ptr<TAsientoContable>) {
    if (!oCobro) return false;
    oCobro->DesdeBancos(m);
    muestra();
    oBtnConciliar->setFocus();
    return true;
}

bool TFldCobroPago::AbreDesdeBancos(const MovimientoBanco& m, std::shared_ptr<Object> objeto) {
    return abreConBancoPropio<TAsientoContable>(*this, m, std::move(objeto));
}

// Actions ----------------------------------------------------------------------------------------------------

void TFldCobroPago::BtnConciliarClick() {
    if (!oCobro) return;
    oGrid->CommitEditor();
    oCobro->Conciliar();
    muestra();
}

// RecNo is one-based and grid rows are zero-based: record 3 is row 2. The amount cell of that row
// is then opened for editing.
void TFldCobroPago::BtnEditarClick() {
    if (!oCobro || oCobro->oRSMain.RecCount() == 0) return;
    oCobro->MarcaParaEditar();
    muestra();
    const int fila = static_cast<int>(oCobro->oRSMain.RecNo() - 1);
    oGrid->GoToCell(fila, kColImporte);
    oGrid->EditCell();
}

// Commits the grid editor first, as reconciling does, so the discarded line has its typed amount.
void TFldCobroPago::BtnDescartarClick() {
    if (!oCobro) return;
    oGrid->CommitEditor();
    oCobro->Descartar();
    muestra();
}

void TFldCobroPago::BuscaPorImporte() {
    if (!oCobro) return;
    oCobro->BuscaPorImporte();
    muestra();
}

void TFldCobroPago::BuscaPorCuenta() {
    if (!oCobro) return;
    oCobro->BuscaPorCuenta();
    muestra();
}

void TFldCobroPago::BuscaPorCuentasTipo() {
    if (!oCobro) return;
    oCobro->BuscaPorCuentasTipo();
    muestra();
}

// The editor is committed and the form redrawn before the result is acted on, so focus and the
// callbacks meet the widgets as the model now stands.
void TFldCobroPago::BtnOkClick() {
    if (!oCobro) return;
    // The button is pressed from the keyboard too: a read-only user is told.
    if (SOLOLECTURA()) return;
    oGrid->CommitEditor();
    CobroPago::Aceptar r = oCobro->BtnOkClick();
    muestra();
    switch (r.resultado) {
        case CobroPago::Resultado::Parado:
            // A stopped save puts focus on the field the model names as the cause; Ninguno leaves
            // focus where it is.
            switch (r.foco) {
                case CobroPago::Foco::Fecha: refocus(oDatFecha); break;
                case CobroPago::Foco::Gastos: refocus(oEdCtaGastos); break;
                case CobroPago::Foco::Lista: refocus(oGrid); break;
                case CobroPago::Foco::Ninguno: break;
            }
            break;
        case CobroPago::Resultado::Banco:
            if (OnBancoAceptar) OnBancoAceptar(oCobro->oAsiento);
            break;
        // After a saved entry the form is ready for the next one: its source is refreshed and the
        // date is focused with the caret at its start.
        case CobroPago::Resultado::Siguiente:
            refrescaOrigen(*this);
            oDatFecha->setFocus();
            oDatFecha->setCursorPosition(0);
            break;
        case CobroPago::Resultado::Fallo: break;
    }
}

// A form opened from a bank movement hands the cancel to the bank's callback and stays open;
// without that callback, nothing happens.
void TFldCobroPago::BtnCancelClick() {
    if (oCobro && oCobro->lBanco) {
        if (OnBancoCancelar) OnBancoCancelar();
        return;
    }
    Close();
}

}  // namespace tallyra
