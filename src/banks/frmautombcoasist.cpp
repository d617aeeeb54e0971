// The engine's headers come before Qt's, whose "slots" keyword is a macro.
#include "scripting/tscript.h"
#include "xbase/engine.h"
#include "banks/frmautombcoasist.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

#include "banks/cuentanombre.h"
#include "banks/editorscript.h"
#include "banks/frmshowapunte.h"
#include "banks/norma43.h"
#include "banks/prototipos.h"
#include "core/text.h"
#include "framework/controls.h"
#include "framework/qtext.h"
#include "masterdata/paginas.h"
#include "services/contaservicios.h"
#include "shell/contashellservices.h"
#include "shell/frmmainmaster.h"

namespace tallyra {

namespace {

// Each entry is the tag that InsertaCombinacion inserts (the text before the first colon) followed
// by its label. The list and its ansi conversions are built once, on the first call.
const std::vector<std::string>& camposCombinacion() {
    static const std::vector<std::string> v = {
        ansi(u8"<CPTO_COMUN>: Código concepto común bancario"),
        "<CPTO_BANCO>: " + ansi(u8"Código concepto banco"),
        "<ENTIDAD>: " + ansi(u8"Código de la entidad"),
        "<OFICINA>: " + ansi(u8"Código de la oficina"),
        "<CUENTA>: " + ansi(u8"Código de la cuenta corriente"),
        "<DOCUMENTO>: " + ansi(u8"Número de documento"),
        "<REFERENCIA1>: Referencia 1",
        "<REFERENCIA2>: Referencia 2",
        "<CONCEPTO1[?]>: Comentario 1",
        "<CONCEPTO2[?]>: Comentario 2"};
    return v;
}

// Text fields get "--", Igual, Comienza por and Contiene; numeric fields get "--", >, < and =.
// Index 0 means the field is not tested. The width fits "Comienza por" plus 40 pixels, so both
// kinds of combo line up.
TComboBox* operador(QWidget* parent, bool texto) {
    auto* c = new TComboBox(parent);
    c->SetItems(texto ? std::vector<std::string>{"--", "Igual", "Comienza por", "Contiene"}
                      : std::vector<std::string>{"--", ">", "<", "="});
    c->setMinimumWidth(c->fontMetrics().horizontalAdvance(QStringLiteral("Comienza por")) + 40);
    return c;
}

// Turns the combo index into the rule's 1-based operator code: index 0 ("--") gives 1 and index 2
// gives 3. With no item selected (-1) it also gives 1, the untested code. muestra does the reverse
// with code - 1.
int op(const QComboBox* c) { return c->currentIndex() < 0 ? 1 : c->currentIndex() + 1; }

// A concept's lines on one line of a field.
QString enUnaLinea(const std::string& s) {
    // CRLF is replaced before lone LF so each line break becomes one space: "ab\r\ncd\n" gives "ab
    // cd". lee compares fields against this same form to tell whether the user left them
    // untouched.
    QString t = toQString(s);
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t.trimmed();
}

// Page heading: the label's own font, bold and two points larger.
QLabel* titulo(QWidget* parent, std::u8string_view texto) {
    auto* l = new QLabel(toQString(ansi(texto)), parent);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    l->setFont(f);
    return l;
}

// Wrapped, framed help text placed at the foot of each page.
QLabel* comentario(QWidget* parent, std::u8string_view texto) {
    auto* l = new QLabel(toQString(ansi(texto)), parent);
    l->setWordWrap(true);
    l->setFrameShape(QFrame::StyledPanel);
    l->setMargin(6);
    return l;
}

}  // namespace

// The parent is the owner's top-level window, or the main form when there is no owner. The
// ReglaAsistida exists only while the service is connected; without it Alta, Edicion, Siguiente
// and the test buttons return at once. Objects the assistant asks to show go to SHOWAPUNTE over
// this form.
TFrmAutomBcoAsist::TFrmAutomBcoAsist(QWidget* owner) : TForm(owner ? owner->window() : mainForm()) {
    SetCaption(ansi(u8"Asistente para la creación ade automatismos bancarios"));
    nHelpId = kHelpId;
    if (OSRV && OSRV->EstaConectado()) {
        asis_ = std::make_unique<ReglaAsistida>(*OSRV);
        asis_->MuestraObjeto = [this](const std::shared_ptr<Object>& o) { SHOWAPUNTE(o, this); };
    }
}

TFrmAutomBcoAsist::~TFrmAutomBcoAsist() = default;

void TFrmAutomBcoAsist::CreateForm() {
    auto* v = new QVBoxLayout(this);
    // vaA shows stack index pagina - 1, so the order of the four addWidget calls below must follow
    // the page constants.
    oPaginas = new QStackedWidget(this);
    v->addWidget(oPaginas, 1);

    // 1. The criteria.
    auto* p1 = new QWidget(oPaginas);
    auto* v1 = new QVBoxLayout(p1);
    v1->addWidget(titulo(p1, u8"Criterios de selección para el automatismo bancario"));
    auto* g1 = new QGridLayout;
    oOperacion = nombreAlLado(p1);
    oOperacion->setMinimumWidth(100);
    oCptoComun = new TComboBox(p1);
    // The list is loaded only when connected. The combo stays disabled because it only shows the
    // movement's common concept, which muestra selects.
    if (OSRV && OSRV->EstaConectado()) oCptoComun->SetItems(OSRV->ArrayConceptosBancarios());
    oCptoComun->setEnabled(false);
    int fila = 0;
    g1->addWidget(etiqueta(p1, u8"Operación:"), fila, 0);
    g1->addWidget(oOperacion, fila++, 1, Qt::AlignLeft);
    g1->addWidget(etiqueta(p1, u8"Concepto común:"), fila, 0);
    g1->addWidget(oCptoComun, fila++, 1, 1, 2, Qt::AlignLeft);
    // Each checkbox and its label share a new grid row; the label shows the movement's value that
    // the checkbox chooses to test.
    auto casilla = [&](QCheckBox*& chk, QLabel*& valor, std::u8string_view rotulo) {
        chk = new QCheckBox(toQString(ansi(rotulo)), p1);
        valor = new QLabel(p1);
        g1->addWidget(chk, fila, 0);
        g1->addWidget(valor, fila++, 1);
    };
    casilla(oChkCptoPropio, oLblCptoPropio, u8"Concepto bancario:");
    casilla(oChkEntidad, oLblEntidad, u8"Entidad:");
    casilla(oChkOficina, oLblOficina, u8"Oficina:");
    casilla(oChkCuenta, oLblCuenta, u8"Cuenta:");
    // Puts the operator in column 1 and the value in column 2, which is the stretching column.
    auto par = [&](std::u8string_view rotulo, TComboBox* o, QWidget* valor) {
        g1->addWidget(etiqueta(p1, rotulo), fila, 0);
        g1->addWidget(o, fila, 1);
        g1->addWidget(valor, fila++, 2);
    };
    oImporteOp = operador(p1, false);
    oImporte = new TNumEdit(p1, {}, "@E 999,999,999.99");
    oDocumentoOp = operador(p1, false);
    oDocumento = new TNumEdit(p1, {}, "9999999999");
    oReferencia1Op = operador(p1, false);
    oReferencia1 = new TNumEdit(p1, {}, "999999999999");
    oReferencia2Op = operador(p1, true);
    oReferencia2 = new TEdit(p1);
    oConcepto1Op = operador(p1, true);
    oConcepto1 = new TEdit(p1);
    oConcepto2Op = operador(p1, true);
    oConcepto2 = new TEdit(p1);
    for (TEdit* e : {oReferencia2, oConcepto1, oConcepto2}) e->setMinimumWidth(320);
    par(u8"Importe:", oImporteOp, oImporte);
    par(u8"Documento:", oDocumentoOp, oDocumento);
    par(u8"Referencia 1:", oReferencia1Op, oReferencia1);
    par(u8"Referencia 2:", oReferencia2Op, oReferencia2);
    par(u8"Concepto 1:", oConcepto1Op, oConcepto1);
    par(u8"Concepto 2:", oConcepto2Op, oConcepto2);
    g1->setColumnStretch(2, 1);
    v1->addLayout(g1);
    v1->addWidget(comentario(
        p1, u8"Marque las casillas y elija los operadores de los datos del registro bancario que debe cumplir un "
            u8"movimiento para que se le aplique este automatismo. Los valores propuestos son los del registro "
            u8"actual y pueden modificarse."));
    v1->addStretch(1);
    oPaginas->addWidget(p1);

    // 2. System, priority, identification.
    auto* p2 = new QWidget(oPaginas);
    auto* v2 = new QVBoxLayout(p2);
    v2->addWidget(titulo(p2, u8"Generación del apunte contable de forma automática"));
    auto* h2 = new QHBoxLayout;
    auto* gs = new QGroupBox(toQString(ansi(u8"Sistema de generación")), p2);
    auto* vs = new QVBoxLayout(gs);
    // Option 1 is direct and option 2 is by script; lee maps 2 to kPrograma and any other option
    // to kDirecto.
    oSistema = new TRadioGroup(gs, {}, {"Directo", ansi(u8"Por programación")});
    vs->addWidget(oSistema);
    h2->addWidget(gs);
    auto* gp = new QGroupBox("Nivel de Prioridad", p2);
    auto* vp = new QVBoxLayout(gp);
    // abre shows the Alta/Baja choice for a new rule and the numeric priority (1 to 9999) when
    // editing; only one of them is visible at a time.
    oPrioridadAB = new TRadioGroup(gp, {}, {"Alta", "Baja"});
    oPrioridad = new TSpinner(gp, {}, 1, 9999);
    vp->addWidget(oPrioridadAB);
    vp->addWidget(oPrioridad);
    h2->addWidget(gp);
    h2->addStretch(1);
    v2->addLayout(h2);
    auto* gi = new QGroupBox(toQString(ansi(u8"Identificación del automatismo")), p2);
    auto* gg = new QGridLayout(gi);
    oAlias = campo(gi, "", 10, "NNNNNNNNNN");
    anchoCampo(oAlias, 11);
    oDescripcion = campo(gi, "", 60);
    oDescripcion->setMinimumWidth(380);
    gg->addWidget(etiqueta(gi, u8"Alias:"), 0, 0);
    gg->addWidget(oAlias, 0, 1, Qt::AlignLeft);
    gg->addWidget(etiqueta(gi, u8"Descripción:"), 1, 0);
    gg->addWidget(oDescripcion, 1, 1);
    gg->setColumnStretch(1, 1);
    v2->addWidget(gi);
    v2->addWidget(comentario(
        p2, u8"El sistema directo genera un apunte de dos líneas con las cuentas y la descripción que se indiquen; "
            u8"el sistema por programación ejecuta un script que construye el apunte o la factura. Cuando varios "
            u8"automatismos cumplen los criterios de un movimiento se aplica el de mayor prioridad."));
    v2->addStretch(1);
    oPaginas->addWidget(p2);

    // 3. Direct.
    auto* p3 = new QWidget(oPaginas);
    auto* v3 = new QVBoxLayout(p3);
    v3->addWidget(titulo(p3, u8"Sistema de generación directa"));
    auto* gc = new QGroupBox("Cuentas contables", p3);
    auto* g3 = new QGridLayout(gc);
    oDebe = campo(gc, "", 10);
    anchoCampo(oDebe, 11);
    oBtnDebe = botonPuntos(gc);
    oNomDebe = nombreAlLado(gc);
    oHaber = campo(gc, "", 10);
    anchoCampo(oHaber, 11);
    oBtnHaber = botonPuntos(gc);
    oNomHaber = nombreAlLado(gc);
    oBtnTestDirecto = new QPushButton("Test", gc);
    oBtnTestDirecto->setAutoDefault(false);
    g3->addWidget(etiqueta(gc, u8"Debe:"), 0, 0);
    g3->addWidget(oDebe, 0, 1);
    g3->addWidget(oBtnDebe, 0, 2);
    g3->addWidget(oNomDebe, 0, 3);
    g3->addWidget(etiqueta(gc, u8"Haber:"), 1, 0);
    g3->addWidget(oHaber, 1, 1);
    g3->addWidget(oBtnHaber, 1, 2);
    g3->addWidget(oNomHaber, 1, 3);
    // The Test button spans both account rows in column 4.
    g3->addWidget(oBtnTestDirecto, 0, 4, 2, 1);
    g3->setColumnStretch(3, 1);
    v3->addWidget(gc);
    auto* gd = new QGroupBox(toQString(ansi(u8"Descripción del apunte")), p3);
    auto* vd = new QVBoxLayout(gd);
    oDescripApunte = campo(gd, "", 60);
    vd->addWidget(oDescripApunte);
    auto* hc = new QHBoxLayout;
    hc->addWidget(etiqueta(gd, u8"Inserción de campo de combinación:"));
    oCombinacion = new QComboBox(gd);
    for (const std::string& c : camposCombinacion()) oCombinacion->addItem(toQString(c));
    hc->addWidget(oCombinacion, 1);
    oBtnInserta = new QPushButton(toQString(ansi(u8"Insertar")), gd);
    oBtnInserta->setAutoDefault(false);
    hc->addWidget(oBtnInserta);
    vd->addLayout(hc);
    v3->addWidget(gd);
    v3->addWidget(comentario(
        p3, u8"Los campos de combinación se sustituyen por los datos de cada movimiento al generar el apunte. En "
            u8"los comentarios indique el número de línea (1 a 5) en lugar de '?'."));
    v3->addStretch(1);
    oPaginas->addWidget(p3);

    // 4. Script.
    auto* p4 = new QWidget(oPaginas);
    auto* v4 = new QVBoxLayout(p4);
    v4->addWidget(titulo(p4, u8"Sistema de generación por programación"));
    auto* h4 = new QHBoxLayout;
    // The record button inserts the chosen movement field at the script's cursor.
    oBtnRegistro = botonRegistro(p4, [this](const std::string& c) { insertaCampoRegistro(oScript, c); });
    oBtnApunte = new QPushButton("Prototipo Apunte", p4);
    oBtnFactura = new QPushButton("Prototipo Factura", p4);
    oBtnTestScript = new QPushButton("Test", p4);
    // With auto-default off, Enter pressed in a field does not press these buttons.
    for (QPushButton* b : {oBtnApunte, oBtnFactura, oBtnTestScript}) b->setAutoDefault(false);
    h4->addWidget(oBtnRegistro);
    h4->addWidget(oBtnApunte);
    h4->addWidget(oBtnFactura);
    h4->addStretch(1);
    h4->addWidget(oBtnTestScript);
    v4->addLayout(h4);
    oScript = new MemoScript(p4);
    oScript->setMinimumSize(560, 240);
    v4->addWidget(oScript, 1);
    // muestra resets the label to this text; once the cursor moves, muestraPosicion writes 1-based
    // line and column numbers.
    oLblPosicion = new QLabel(QStringLiteral("Fila: 0 - Col: 0"), p4);
    v4->addWidget(oLblPosicion);
    v4->addWidget(comentario(
        p4, u8"Estudie los scripts de ejemplo (Prototipo Apunte y Prototipo Factura): la función ScriptBancos "
            u8"recibe el registro bancario y debe retornar un objeto apunte o factura."));
    oPaginas->addWidget(p4);

    // wizardButtons sets oBtnAnterior and oBtnSiguiente, so both are used only after this call.
    v->addLayout(wizardButtons(this, oBtnAnterior, oBtnSiguiente, [this] { Anterior(); }, [this] { Siguiente(); }));
    oBtnAnterior->setText("Anterior");
    oBtnAnterior->setAutoDefault(false);

    // The account helpers receive oBtnAnterior, so they must be built after wizardButtons has set
    // it.
    oCtaDebe_ = std::make_unique<CuentaConNombre>(oDebe, oBtnDebe, oNomDebe, oBtnAnterior);
    oCtaHaber_ = std::make_unique<CuentaConNombre>(oHaber, oBtnHaber, oNomHaber, oBtnAnterior);
    // Any operator change re-runs habilita, so each value field is enabled only while its operator
    // is not "--".
    for (QComboBox* c : {oImporteOp, oDocumentoOp, oReferencia1Op, oReferencia2Op, oConcepto1Op, oConcepto2Op})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { habilita(); });
    connect(oBtnTestDirecto, &QPushButton::clicked, this, [this] { BtnTestDirecto(); });
    connect(oBtnTestScript, &QPushButton::clicked, this, [this] { BtnTestScript(); });
    connect(oBtnInserta, &QPushButton::clicked, this, [this] { InsertaCombinacion(); });
    connect(oBtnApunte, &QPushButton::clicked, this, [this] { anadePrototipo(oScript, kPrototipoApunte); });
    connect(oBtnFactura, &QPushButton::clicked, this, [this] { anadePrototipo(oScript, kPrototipoFactura); });
    connect(oScript, &QPlainTextEdit::cursorPositionChanged, this, [this] { muestraPosicion(); });
}

// Opening -------------------------------------------------------------------------------------------------

void TFrmAutomBcoAsist::SetReglas(DataSet* oRs) {
    // Sets the rules data set the assistant works on; it is ignored without a connection.
    if (asis_) asis_->oRs = oRs;
}

void TFrmAutomBcoAsist::SetRegBancoInfo(const Record& registro, const std::string& banco, const std::string& cuenta) {
    if (!asis_) return;
    DataSet::Row m;
    // Copies the fields in the order of estructuraMovimientos, so positions in the row follow that
    // field order; muestra reads them through the mov:: indexes.
    for (const FieldDef& f : estructuraMovimientos()) m.push_back(registro.FieldGet(f.name));
    asis_->SetRegBancoInfo(m, banco, cuenta);
}

// EnsureCreated builds the widgets before they are touched. For a new rule the alias is editable
// and the priority is Alta/Baja; when editing, the alias is read-only and the priority is a
// number. The result is lExito, read after the modal loop ends.
bool TFrmAutomBcoAsist::abre() {
    if (!asis_) return false;
    EnsureCreated();
    oPrioridadAB->setVisible(asis_->lAlta);
    oPrioridad->setVisible(!asis_->lAlta);
    oAlias->setReadOnly(!asis_->lAlta);
    // The bank's side is fixed: its ledger account.
    const bool entrada = asis_->Entrada();
    oDebe->setReadOnly(entrada);
    oBtnDebe->setEnabled(!entrada);
    oHaber->setReadOnly(!entrada);
    oBtnHaber->setEnabled(entrada);
    muestra();
    vaA(kCriterios);
    ShowModal();
    return asis_->lExito;
}

bool TFrmAutomBcoAsist::Alta() {
    if (!asis_) return false;
    asis_->lAlta = true;
    return abre();
}

bool TFrmAutomBcoAsist::Edicion() {
    if (!asis_) return false;
    asis_->lAlta = false;
    // Loads the existing rule into the assistant before abre copies it to the widgets; Alta shows
    // the assistant's values as they stand.
    asis_->CargaRegla();
    return abre();
}

// Copies the assistant's state into every widget. Operator codes are 1-based, so the combo index
// is the code minus 1; code 1 selects "--".
void TFrmAutomBcoAsist::muestra() {
    const ReglaAsistida& a = *asis_;
    const DataSet::Row& m = a.oRegBanco;
    oOperacion->setText(a.Entrada() ? QStringLiteral("Entradas") : QStringLiteral("Salidas"));
    const QString cpto = toQString(textoMov(m, mov::CPTOCOMUN));
    // Selects the common concept whose text starts with the movement's code. The loop does not
    // stop, so the last match wins; with no match the selection stays as it was.
    for (int i = 0; i < oCptoComun->count(); ++i)
        if (oCptoComun->itemText(i).startsWith(cpto)) oCptoComun->setCurrentIndex(i);
    oChkCptoPropio->setChecked(a.lCptoPropio);
    oChkEntidad->setChecked(a.lEntidad);
    oChkOficina->setChecked(a.lOficina);
    oChkCuenta->setChecked(a.lCuenta);
    oLblCptoPropio->setText(toQString(textoMov(m, mov::CPTOPROPIO)));
    oLblEntidad->setText(toQString(textoMov(m, mov::ENTIDAD)));
    oLblOficina->setText(toQString(textoMov(m, mov::OFICINA)));
    oLblCuenta->setText(toQString(textoMov(m, mov::CUENTA)));
    oImporteOp->setCurrentIndex(a.nImporteOp - 1);
    oImporte->SetValue(a.nImporte);
    oDocumentoOp->setCurrentIndex(a.nDocumentoOp - 1);
    oDocumento->SetValue(a.nDocumento);
    oReferencia1Op->setCurrentIndex(a.nReferencia1Op - 1);
    oReferencia1->SetValue(a.nReferencia1);
    oReferencia2Op->setCurrentIndex(a.nReferencia2Op - 1);
    // Multi-line texts are shown on one line; lee keeps the stored original if the field is not
    // edited.
    oReferencia2->setText(enUnaLinea(a.cReferencia2));
    oConcepto1Op->setCurrentIndex(a.nConcepto1Op - 1);
    oConcepto1->setText(enUnaLinea(a.cConcepto1));
    // The tooltip shows the movement's full concept with its line breaks, since the field shows it
    // on one line.
    oConcepto1->setToolTip(toQString(textoMov(m, mov::CONCEPTO1)));
    oConcepto2Op->setCurrentIndex(a.nConcepto2Op - 1);
    oConcepto2->setText(enUnaLinea(a.cConcepto2));
    oConcepto2->setToolTip(toQString(textoMov(m, mov::CONCEPTO2)));
    oSistema->SetOption(a.nSistema);
    // Option 1 is Alta and option 2 is Baja.
    oPrioridadAB->SetOption(a.lPrioridadAlta ? 1 : 2);
    oPrioridad->setValue(static_cast<int>(a.nPrioridad));
    oAlias->SetText(a.cAlias);
    oDescripcion->SetText(a.cDescripcion);
    oCtaDebe_->Muestra(a.cDebe, nombreCuenta(a.cDebe));
    oCtaHaber_->Muestra(a.cHaber, nombreCuenta(a.cHaber));
    oDescripApunte->SetText(a.cDescripApunte);
    oScript->SetText(a.cScript);
    oLblPosicion->setText(QStringLiteral("Fila: 0 - Col: 0"));
    // habilita runs last, so the value fields follow the operators just set.
    habilita();
}

void TFrmAutomBcoAsist::habilita() {
    // A value field only while its operator tests it.
    const std::pair<QComboBox*, QWidget*> pares[] = {
        {oImporteOp, oImporte},         {oDocumentoOp, oDocumento}, {oReferencia1Op, oReferencia1},
        {oReferencia2Op, oReferencia2}, {oConcepto1Op, oConcepto1}, {oConcepto2Op, oConcepto2}};
    // Index 0 ("--") disables the value; so does -1 when nothing is selected.
    for (const auto& [o, valor] : pares) valor->setEnabled(o->currentIndex() > 0);
}

// Reads the widgets back into the assistant. It is called before each validation, test and save,
// so these always see what is on screen.
void TFrmAutomBcoAsist::lee() {
    ReglaAsistida& a = *asis_;
    a.lCptoPropio = oChkCptoPropio->isChecked();
    a.lEntidad = oChkEntidad->isChecked();
    a.lOficina = oChkOficina->isChecked();
    a.lCuenta = oChkCuenta->isChecked();
    a.nImporteOp = op(oImporteOp);
    a.nImporte = oImporte->GetValue().value_or(0);
    a.nDocumentoOp = op(oDocumentoOp);
    a.nDocumento = oDocumento->GetValue().value_or(0);
    a.nReferencia1Op = op(oReferencia1Op);
    a.nReferencia1 = oReferencia1->GetValue().value_or(0);
    // A text left as the movement's keeps its line ends.
    auto texto = [](TEdit* e, std::string& destino) {
        if (e->text() != enUnaLinea(destino)) destino = e->GetText();
    };
    a.nReferencia2Op = op(oReferencia2Op);
    texto(oReferencia2, a.cReferencia2);
    a.nConcepto1Op = op(oConcepto1Op);
    texto(oConcepto1, a.cConcepto1);
    a.nConcepto2Op = op(oConcepto2Op);
    texto(oConcepto2, a.cConcepto2);
    a.nSistema = oSistema->GetOption() == 2 ? ReglaAsistida::kPrograma : ReglaAsistida::kDirecto;
    // Only option 2 (Baja) makes the priority low; any other value counts as high.
    a.lPrioridadAlta = oPrioridadAB->GetOption() != 2;
    a.nPrioridad = oPrioridad->value();
    a.cAlias = oAlias->GetText();
    a.cDescripcion = oDescripcion->GetText();
    a.cDebe = oDebe->GetText();
    a.cHaber = oHaber->GetText();
    a.cDescripApunte = oDescripApunte->GetText();
    a.cScript = oScript->GetText();
}

// Navigation -------------------------------------------------------------------------------------------------

void TFrmAutomBcoAsist::vaA(int pagina) {
    // Shows stack index pagina - 1. Previous is hidden on the first page. Next reads Terminar on
    // kDirecto and the pages after it, the direct and script pages, which Siguiente finishes from.
    nPagina = pagina;
    oPaginas->setCurrentIndex(pagina - 1);
    oBtnAnterior->setVisible(pagina != kCriterios);
    oBtnSiguiente->setText(pagina >= kDirecto ? QStringLiteral("Terminar") : QStringLiteral("Siguiente"));
    switch (pagina) {
        case kCriterios: oChkCptoPropio->setFocus(); break;
        // Focus goes to the alias for a new rule; otherwise it goes to the description, since the
        // alias is then read-only.
        case kGeneracion: (asis_ && asis_->lAlta ? static_cast<QWidget*>(oAlias) : oDescripcion)->setFocus(); break;
        // Focus goes to whichever account is editable, as abre fixed the bank's side.
        case kDirecto: (oDebe->isReadOnly() ? oHaber : oDebe)->setFocus(); break;
        default: oScript->setFocus(); break;
    }
}

void TFrmAutomBcoAsist::Anterior() {
    // Back from the direct or script page always returns to page 2, which precedes both; on page 1
    // nothing happens.
    if (nPagina == kGeneracion)
        vaA(kCriterios);
    else if (nPagina > kGeneracion)
        vaA(kGeneracion);
}

// Reads the widgets, then moves on only if the current page's validation passes; page 2 picks the
// direct or script page from the system chosen. On the last pages the wizard closes with kResultOk
// only when validation and Guarda both succeed, so a failed save leaves it open.
void TFrmAutomBcoAsist::Siguiente() {
    if (!asis_) return;
    lee();
    switch (nPagina) {
        case kCriterios:
            if (asis_->VALIDA_1a2()) vaA(kGeneracion);
            break;
        case kGeneracion:
            if (asis_->VALIDA_2a3o4()) vaA(asis_->nSistema == ReglaAsistida::kPrograma ? kScript : kDirecto);
            break;
        case kDirecto:
            if (asis_->VALIDA_3aFin() && asis_->Guarda()) End(kResultOk);
            break;
        default:
            if (asis_->VALIDA_4aFin() && asis_->Guarda()) End(kResultOk);
            break;
    }
}

// Runs the same validation as finishing on the direct page but neither saves nor closes; the
// result is not used.
void TFrmAutomBcoAsist::BtnTestDirecto() {
    if (!asis_) return;
    lee();
    asis_->VALIDA_3aFin();
}

// lee first, so the test runs the script as it is on screen, unsaved edits included.
void TFrmAutomBcoAsist::BtnTestScript() {
    if (!asis_) return;
    lee();
    asis_->PruebaScript();
}

void TFrmAutomBcoAsist::InsertaCombinacion() {
    const QString item = oCombinacion->currentText();
    // Inserts the text before the first colon at the cursor, e.g. "<ENTIDAD>" from "<ENTIDAD>:
    // Código de la entidad". An item without a colon would be inserted whole, since left(-1)
    // returns the whole string.
    oDescripApunte->insert(item.left(item.indexOf(QLatin1Char(':'))));
    oDescripApunte->setFocus();
}

void TFrmAutomBcoAsist::muestraPosicion() {
    const QTextCursor c = oScript->textCursor();
    oLblPosicion->setText(toQString(ansi(u8"Línea: ")) + QString::number(c.blockNumber() + 1) +
                          QStringLiteral(" - Col: ") + QString::number(c.positionInBlock() + 1));
}

}  // namespace tallyra
