/*
 * Builds and runs the movement reassignment dialog. CreateForm makes the ReasignacionMovimientos
 * model when OSRV exists, then lays out the two account groups, the date range, the two option
 * groups, the check boxes, the note and the buttons. FormInitialize copies the model's defaults
 * into the controls. Leaving an account field or pressing its "..." button resolves the code
 * through the model and shows the account's name. "Aceptar" copies every control into the model
 * (recoge), asks Valida, and either focuses the refused field or runs Ejecuta and closes; each
 * handler returns early when the model was not made.
 */
#include "entries/frmreasigmov.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWhatsThis>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/colors.h"
#include "framework/controls.h"
#include "framework/qtext.h"
#include "masterdata/paginas.h"
#include "shell/contashellservices.h"
#include "shell/frmmainmaster.h"

namespace tallyra {

namespace {

// Turns a UTF-8 literal into the program's text with ansi and then into a QString; the note
// paragraphs go through it before they are HTML-escaped.
QString q(const char8_t* s) { return toQString(ansi(s)); }

// The three paragraphs of the note box; CreateForm joins them into one rich-text label, with blank
// lines between them and the last one in bold.
const char8_t* const kNota1 =
    u8"Este proceso cambia la cuenta contable de todos los movimientos de la cuenta origen a la cuenta destino y "
    u8"además actualiza dicha información en las facturas que se vean involucradas. Si lo desea también se puede "
    u8"actualizar dicha información en los terceros que utilizasen la cuenta origen de alguna forma. ";
const char8_t* const kNota2 =
    u8"No obstante, existen otros registros que pueden estar involucrados pero que el cambio no se hace "
    u8"automáticamente y deberá hacerlo usted, como son: Cuentas de amortización de Activos y Claves de Iva.";
const char8_t* const kNota3 = u8"Es muy importante que realice una copia de seguridad antes de lanzar este proceso";

}  // namespace

TFrmReasigMov::TFrmReasigMov(QWidget* parent) : TForm(parent) {
    // A process dialog: its fields are what the reassignment runs with.
    lWatchAll = false;
    SetCaption(ansi(u8"Reasignación de movimientos"));
    nHelpId = kHelpId;
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    // FormInitialize runs through the form's OnInitialize hook, not here, so the controls it fills
    // are the ones CreateForm builds.
    OnInitialize = [this](TForm&) { FormInitialize(); };
}

TFrmReasigMov::~TFrmReasigMov() = default;

void TFrmReasigMov::CreateForm() {
    // Without OSRV there is no model, and every handler that reads oDatos checks it first; recoge
    // is reached only after BtnOKClick's check.
    if (OSRV) oDatos = std::make_unique<ReasignacionMovimientos>(*OSRV);
    auto* v = new QVBoxLayout(this);

    // The cancel button is made before the account groups because each group's FieldLeave is
    // handed this pointer.
    oBtnCancel = new QPushButton(QStringLiteral("Cancelar"), this);
    // Builds one account group; `origen` picks which model fields and which pointers the handlers
    // use. The edit takes at most 10 characters, in upper case.
    auto cuenta = [&](const QString& titulo, TEdit*& edit, QPushButton*& boton, QLabel*& nombre, bool origen) {
        auto* g = new QGroupBox(titulo, this);
        auto* h = new QHBoxLayout(g);
        edit = new TEdit(g);
        edit->SetMaxLen(10);
        edit->SetUpper(true);
        anchoCampo(edit, 10);
        seleccionaAlEntrar(edit);
        boton = botonPuntos(g);
        nombre = new QLabel(g);
        nombre->setMinimumWidth(300);
        h->addWidget(edit);
        h->addWidget(boton);
        h->addWidget(nombre, 1);
        v->addWidget(g);
        // Leaving the edit calls EdCodigoExit for this side, with the cancel button handed to
        // FieldLeave.
        new FieldLeave(edit, oBtnCancel, [this, origen] { EdCodigoExit(origen); });
        connect(boton, &QPushButton::clicked, this, [this, origen] { BtnCuentaClick(origen); });
    };
    cuenta(QStringLiteral("Cuenta origen "), oEdOrigen, oBtnOrigen, oNomOrigen, true);
    cuenta(QStringLiteral("Cuenta destino"), oEdDestino, oBtnDestino, oNomDestino, false);

    auto* gFechas = new QGroupBox(QStringLiteral("Rango de fechas"), this);
    auto* hf = new QHBoxLayout(gFechas);
    oDatInicial = new TDateEdit(gFechas);
    oDatFinal = new TDateEdit(gFechas);
    hf->addWidget(new QLabel(QStringLiteral("Inicial:"), gFechas));
    hf->addWidget(oDatInicial);
    hf->addSpacing(20);
    hf->addWidget(new QLabel(QStringLiteral("Final:"), gFechas));
    hf->addWidget(oDatFinal);
    hf->addStretch(1);
    v->addWidget(gFechas);

    // Returns the radio group so the caller keeps its pointer; its option is what goes into nLado
    // or nFacturas.
    auto radios = [&](const QString& titulo, std::vector<std::string> items) {
        auto* g = new QGroupBox(titulo, this);
        auto* h = new QHBoxLayout(g);
        auto* r = new TRadioGroup(g, {}, items);
        h->addWidget(r);
        v->addWidget(g);
        return r;
    };
    oRadLado = radios(QStringLiteral("Rango de tipos de asiento"), {"Todos", ansi(u8"Sólo Debe"), ansi(u8"Sólo Haber")});
    oRadFacturas = radios(QStringLiteral("Rango de facturas"), {"Todas", "Emitidas", "Recibidas"});

    auto* gOpc = new QGroupBox(QStringLiteral("Opciones"), this);
    auto* lo = new QVBoxLayout(gOpc);
    oChkBorrar = new TCheckBox(gOpc, {}, ansi(u8"Borrar cuenta origen después del traspaso si fuera posible"));
    oChkTerceros = new TCheckBox(gOpc, {},
                                 ansi(u8"Si la cuenta origen es utilizada por algún tercero reasignarla a la cuenta destino"));
    lo->addWidget(oChkBorrar);
    lo->addWidget(oChkTerceros);
    v->addWidget(gOpc);

    auto* gNota = new QGroupBox(QStringLiteral("Nota importante"), this);
    auto* ln = new QVBoxLayout(gNota);
    // The colour reference becomes a colour name for the inline style of the note.
    const QString color = fromColorRef(32896).name();
    oNota = new QLabel(gNota);
    oNota->setTextFormat(Qt::RichText);
    oNota->setWordWrap(true);
    // The paragraphs are HTML-escaped because the label reads rich text, where a "<" or "&" in
    // them would be taken as markup.
    oNota->setText(QStringLiteral("<span style=\"color:%1\">%2<br><br>%3<br><br><b>%4</b>.</span>")
                       .arg(color, q(kNota1).toHtmlEscaped(), q(kNota2).toHtmlEscaped(), q(kNota3).toHtmlEscaped()));
    // With word wrap and a fixed width, the note wraps at 520 pixels, and the fixed-size layout
    // sizes the dialog from it.
    oNota->setFixedWidth(520);
    ln->addWidget(oNota);
    v->addWidget(gNota);

    auto* botones = new QHBoxLayout;
    botones->addStretch(1);
    oBtnOk = new QPushButton(QStringLiteral("Aceptar"), this);
    oBtnOk->setDefault(true);
    oBtnCancel->setAutoDefault(false);
    // Leaving a field for "Cancelar" checks nothing.
    oBtnCancel->setFocusPolicy(Qt::NoFocus);
    botones->addWidget(oBtnOk);
    botones->addWidget(oBtnCancel);
    v->addLayout(botones);
    // SetFixedSize gives the dialog its layout's size hint and stops the user resizing it.
    v->setSizeConstraint(QLayout::SetFixedSize);

    connect(oBtnOk, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    // Cancel closes with kResultCancel without copying any control into the model.
    connect(oBtnCancel, &QPushButton::clicked, this, [this] { End(kResultCancel); });
}

void TFrmReasigMov::FormInitialize() {
    if (!oDatos) return;
    oDatInicial->SetDate(oDatos->dInicial);
    oDatFinal->SetDate(oDatos->dFinal);
    oRadLado->SetOption(oDatos->nLado);
    oRadFacturas->SetOption(oDatos->nFacturas);
    // SOLOLECTURA(false) checks the right without telling the user; a read-only user sees the
    // dialog with "Aceptar" disabled.
    oBtnOk->setEnabled(!SOLOLECTURA(false));
    oEdOrigen->setFocus();
}

bool TFrmReasigMov::event(QEvent* e) {
    // The title bar's help button opens the dialog's help section.
    if (e->type() == QEvent::EnterWhatsThisMode) {
        // What's This mode is left at once, so the cursor does not stay a question mark while the
        // help opens; returning true keeps the base class from handling the event.
        QWhatsThis::leaveWhatsThisMode();
        if (TFrmMainMaster* m = mainForm()) m->ShowHelp(nHelpId);
        return true;
    }
    return TForm::event(e);
}

void TFrmReasigMov::EdCodigoExit(bool origen) {
    if (!oDatos) return;
    TEdit* edit = origen ? oEdOrigen : oEdDestino;
    QLabel* nombre = origen ? oNomOrigen : oNomDestino;
    std::string& codigo = origen ? oDatos->cOrigen : oDatos->cDestino;
    std::string& nom = origen ? oDatos->cNomOrigen : oDatos->cNomDestino;
    // The typed code goes into the model first; whatever SaleCuenta leaves in the code and name is
    // then written back to the edit and the label.
    codigo = edit->GetText();
    oDatos->SaleCuenta(codigo, nom);
    edit->SetText(codigo);
    nombre->setText(toQString(nom));
}

void TFrmReasigMov::BtnCuentaClick(bool origen) {
    if (!oDatos) return;
    TEdit* edit = origen ? oEdOrigen : oEdDestino;
    std::string& codigo = origen ? oDatos->cOrigen : oDatos->cDestino;
    std::string& nom = origen ? oDatos->cNomOrigen : oDatos->cNomDestino;
    // The same path as leaving the field, except that SeleccionaCuenta picks the account; focus
    // then goes back to the edit.
    codigo = edit->GetText();
    oDatos->SeleccionaCuenta(codigo, nom);
    edit->SetText(codigo);
    (origen ? oNomOrigen : oNomDestino)->setText(toQString(nom));
    edit->setFocus();
}

void TFrmReasigMov::recoge() {
    // A code typed and accepted with Enter is resolved as on leaving its field.
    if (oEdOrigen->GetText() != oDatos->cOrigen) EdCodigoExit(true);
    if (oEdDestino->GetText() != oDatos->cDestino) EdCodigoExit(false);
    // An empty date field becomes kEmptyDay, and Valida decides whether that is accepted.
    oDatos->dInicial = oDatInicial->GetDate().value_or(kEmptyDay);
    oDatos->dFinal = oDatFinal->GetDate().value_or(kEmptyDay);
    oDatos->nLado = oRadLado->GetOption();
    oDatos->nFacturas = oRadFacturas->GetOption();
    oDatos->lBorrar = oChkBorrar->isChecked();
    oDatos->lTerceros = oChkTerceros->isChecked();
}

void TFrmReasigMov::BtnOKClick() {
    if (!oDatos || SOLOLECTURA()) return;
    recoge();
    // A refusal carries its message and the field to blame: origin and destination focus their
    // edits, and any other field focuses the initial date.
    if (std::optional<ReasignacionMovimientos::Rechazo> no = oDatos->Valida()) {
        interaction().stop(no->mensaje, "");
        using C = ReasignacionMovimientos::Rechazo::Campo;
        (no->campo == C::Origen ? static_cast<QWidget*>(oEdOrigen)
         : no->campo == C::Destino ? static_cast<QWidget*>(oEdDestino)
                                   : static_cast<QWidget*>(oDatInicial))
            ->setFocus();
        return;
    }
    // The reassignment tells its own failure; the dialog closes either way.
    const bool ok = oDatos->Ejecuta();
    // kResultOk only when Ejecuta succeeded; a failed run still closes, as kResultCancel.
    End(ok ? kResultOk : kResultCancel);
}

}  // namespace tallyra
