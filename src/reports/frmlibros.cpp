/*
 * Builds the shared widgets of the book report dialogs and sends their reports out.
 * SalidaInforme::Saca sends a report to a replaceable output function, a spreadsheet, the printer
 * or a modal preview. When a report reaches the printer, Saca records the report's last page
 * against the book of the calling TFormPrint. The field builders create Qt widgets on one grid row
 * and hand the widgets back, through a struct or out-parameters, so the caller can connect them to
 * Exit/Selector or terceroExit/terceroSelector. The date helpers fall back to the fiscal year from
 * OSRV when a date is blank or a quarter link is clicked. tipoSalida turns the option chosen in
 * grupoSalida into the kind number that Saca expects.
 */
#include "reports/frmlibros.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/date.h"
#include "core/text.h"
#include "framework/colors.h"
#include "framework/controls.h"
#include "framework/qtext.h"
#include "framework/reportformat.h"
#include "framework/reportpreview.h"
#include "framework/reportprint.h"
#include "masterdata/busquedas.h"
#include "masterdata/paginas.h"
#include "services/cuentas.h"
#include "services/sqlconditions.h"
#include "services/contaservicios.h"
#include "shell/contashellservices.h"
#include "shell/frmmainmaster.h"
#include "shell/frmprint.h"

namespace tallyra {

bool SalidaInforme::Saca(QWidget* parent, TReport& rep, int tipo) {
    // qobject_cast gives null when parent is not a TFormPrint, and then libro stays empty.
    const auto* dialogo = qobject_cast<const TFormPrint*>(parent);
    const std::string libro = dialogo ? dialogo->cLibro : std::string();
    // Only a report that went to the printer uses up its book's page numbers.
    auto impresa = [&] {
        impreso = true;
        // The page is recorded only when guardaPagina is set and the report has been laid out,
        // because lastPage is read from the layout.
        if (guardaPagina && rep.isLaidOut()) TFormPrint::LastPagePrinted(rep.lastPage(), libro);
    };
    // An installed salida replaces every output kind, the spreadsheet path included. Only a
    // successful kind 1 counts as printed.
    if (salida) {
        bool ok = salida(rep, tipo);
        if (ok && tipo == 1) impresa();
        return ok;
    }
    // A spreadsheet counts as written when excelReport returns a non-empty file name. It never
    // sets impreso.
    if (tipo == 3) {
        cFicheroExcel = excelReport(rep, abrir);
        return !cFicheroExcel.empty();
    }
    // Without a main form, the printer name is empty.
    std::string printer = mainForm() ? mainForm()->cPrinter : std::string();
    if (tipo == 1) {
        // A failed print returns false before anything is marked as printed.
        if (!printReport(rep, printer, parent)) return false;
        impresa();
    } else if (previewReport(rep, printer, parent)) {
        impresa();
    }
    return true;
}

std::string CampoCuentaRango::Codigo() const { return sqlcond::allTrim(oEdCodigo->GetText()); }

void CampoCuentaRango::Pon(const std::string& codigo, const std::string& nombre) {
    oEdCodigo->SetText(codigo);
    oNoNombre->setText(toQString(nombre));
}

// A blank code is accepted as an open bound and shows the placeholder (cVacio) as its name.
void CampoCuentaRango::Exit() {
    std::string codigo = Codigo();
    if (codigo.empty()) {
        oNoNombre->setText(toQString(cVacio));
        return;
    }
    // cuentaTecleada may widen the typed code. The lookup works on a copy, so when no account
    // matches, the widened code is still kept as the bound.
    codigo = cuentaTecleada(codigo);
    std::string buscado = codigo, nombre;
    double saldo = 0;
    // BUSCACUENTA may rewrite buscado with the account it finds, and that found code is what goes
    // back into the field.
    if (BUSCACUENTA(buscado, nombre, saldo)) {
        Pon(buscado, nombre);
    } else {
        Pon(codigo, cVacio);
    }
}

void CampoCuentaRango::Selector() {
    std::string codigo = Codigo(), nombre;
    double saldo = 0;
    // The trailing true opens the selector. If nothing is chosen the code stays as it was, and
    // focus returns to the code field either way.
    if (BUSCACUENTA(codigo, nombre, saldo, true)) Pon(codigo, nombre);
    oEdCodigo->setFocus();
}

// Places label, code, "..." and name on columns 0 to 3 of row fila. vacio serves both as the
// starting name and as the placeholder Exit restores. The widgets are parented to parent, so the
// returned struct only holds pointers to them.
CampoCuentaRango campoCuentaRango(QWidget* parent, QGridLayout* l, int fila, const char* etiqueta,
                                  const char* vacio) {
    CampoCuentaRango c;
    c.cVacio = vacio;
    auto* lab = new QLabel(QString::fromLatin1(etiqueta), parent);
    c.oEdCodigo = new TEdit(parent);
    c.oEdCodigo->SetMaxLen(10);
    c.oEdCodigo->SetUpper(true);
    // Wide enough for eleven digits plus 16 pixels of padding, although input stops at 10
    // characters.
    c.oEdCodigo->setFixedWidth(c.oEdCodigo->fontMetrics().horizontalAdvance(QStringLiteral("99999999999")) + 16);
    seleccionaAlEntrar(c.oEdCodigo);
    // The label's mnemonic moves focus to the code field.
    lab->setBuddy(c.oEdCodigo);
    c.oBtnCuenta = botonPuntos(parent);
    c.oNoNombre = new QLabel(QString::fromLatin1(vacio), parent);
    c.oNoNombre->setMinimumWidth(240);
    azul(c.oNoNombre);
    l->addWidget(lab, fila, 0);
    l->addWidget(c.oEdCodigo, fila, 1);
    l->addWidget(c.oBtnCuenta, fila, 2);
    l->addWidget(c.oNoNombre, fila, 3);
    return c;
}

QGroupBox* grupoImpresion(QWidget* parent, QSpinBox*& numPag) {
    auto* g = new QGroupBox(toQString(ansi(u8"Impresión")), parent);
    auto* h = new QHBoxLayout(g);
    auto* l = new QLabel(toQString(ansi(u8"Nº de página inicial:")), g);
    numPag = new QSpinBox(g);
    // QSpinBox starts at 0, which setRange clamps to the new minimum, so the field shows page 1.
    numPag->setRange(1, 9999999);
    numPag->setMinimumWidth(100);
    l->setBuddy(numPag);
    h->addWidget(l);
    h->addWidget(numPag);
    h->addStretch(1);
    return g;
}

QGroupBox* grupoSalida(QWidget* parent, TRadioGroup*& salida) {
    auto* g = new QGroupBox(QStringLiteral("Salida"), parent);
    auto* v = new QVBoxLayout(g);
    salida = new TRadioGroup(g, std::string(), std::vector<std::string>{ansi(u8"Previsualización"), "Impresora directo", "Exportar a Excel"});
    // Option 1, the preview, is chosen at start.
    salida->SetOption(1);
    v->addWidget(salida);
    return g;
}

int tipoSalida(const TRadioGroup* salida) {
    // Option 2 maps to kind 1 (printer) and option 3 to kind 3 (spreadsheet). Option 1, any other
    // option, or a null group maps to kind 2 (preview).
    switch (salida ? salida->GetOption() : 1) {
    case 2: return 1;
    case 3: return 3;
    default: return 2;
    }
}

void opcionesDialogo(OpcionesLibro& o, const TFormPrint& dlg, bool excel) {
    // A dialog without a page field starts at page 1.
    o.primeraPagina = dlg.oEdNumPag ? dlg.oEdNumPag->value() : 1;
    o.excel = excel;
    o.empresa = empresaInforme();
    // Without a main form, shading is off.
    o.pijama = mainForm() && mainForm()->lReportPijama;
}

std::int32_t fechaRango(const TDateEdit* edit, bool inicio) {
    // A missing edit or a blank date both give kEmptyDay, which selects the fallback below.
    std::int32_t d = edit ? edit->GetDate().value_or(kEmptyDay) : kEmptyDay;
    if (d != kEmptyDay) return d;
    // Without OSRV the year is 0. Otherwise the range runs from 1 January to 31 December of the
    // open period.
    int anio = OSRV ? OSRV->Periodo() : 0;
    return inicio ? dayNumber(anio, 1, 1) : dayNumber(anio, 12, 31);
}

QHBoxLayout* fechasConTrimestres(QWidget* parent, TDateEdit*& ini, TDateEdit*& fin) {
    auto* fechas = new QHBoxLayout;
    ini = new TDateEdit(parent);
    fin = new TDateEdit(parent);
    fechas->addWidget(ini);
    fechas->addWidget(fin);
    for (int t = 1; t <= 4; ++t) {
        // Each link's href is its quarter number, and its object name runs from trimestre1 to
        // trimestre4.
        auto* link = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(t), parent);
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        link->setObjectName(QStringLiteral("trimestre%1").arg(t));
        // Using parent as the context object ends the connection when parent is destroyed. The
        // lambda captures the two edit pointers by value.
        QObject::connect(link, &QLabel::linkActivated, parent, [ini, fin, t] { rangoTrimestre(ini, fin, t); });
        fechas->addWidget(link);
    }
    fechas->addStretch(1);
    return fechas;
}

void rangoTrimestre(TDateEdit* ini, TDateEdit* fin, int trimestre) {
    int anio = OSRV ? OSRV->Periodo() : 0;
    // Quarter 3 gives month 7, so the range runs from 1 July to the last day of September
    // (daysInMonth(anio, 9), which is 30). The quarter is not range-checked.
    int mes = (trimestre - 1) * 3 + 1;
    ini->SetDate(dayNumber(anio, mes, 1));
    fin->SetDate(dayNumber(anio, mes + 2, daysInMonth(anio, mes + 2)));
}

namespace {

std::string textoDe(const Value& v) {
    // Dereferences first. Text is trimmed, a number becomes its integer digits (430.0 gives
    // "430"), and anything else becomes empty.
    const Value& d = v.deref();
    if (d.isText()) return sqlcond::allTrim(d.asText());
    if (d.isNumber()) return std::to_string(d.asInteger());
    return {};
}

}  // namespace

void terceroExit(TEdit* edit, QLabel* nombre, int rango) {
    std::string t = sqlcond::allTrim(edit->GetText());
    // A blank code skips the lookup. The empty record then clears the name and leaves the code as
    // typed. false means the selector is not opened.
    Record r = t.empty() ? Record() : BUSCATERCERO(Value::text(t), false, rango);
    if (r.empty()) {
        nombre->clear();
        return;
    }
    // The code is replaced by the party's own code, as stored.
    edit->SetText(textoDe(r.FieldGet("Codigo")));
    nombre->setText(toQString(textoDe(r.FieldGet("Nombre"))));
}

void terceroSelector(TEdit* edit, QLabel* nombre, int rango) {
    // true opens the selector, starting from the trimmed typed code.
    Record r = BUSCATERCERO(Value::text(sqlcond::allTrim(edit->GetText())), true, rango);
    if (r.empty()) {
        edit->SetText("");
        nombre->clear();
    } else {
        edit->SetText(textoDe(r.FieldGet("Codigo")));
        nombre->setText(toQString(textoDe(r.FieldGet("Nombre"))));
    }
    edit->setFocus();
}

// Same layout as campoCuentaRango, but the label is fixed and no placeholder name is shown.
void campoTercero(QWidget* parent, QGridLayout* l, int fila, TEdit*& edit, QPushButton*& boton, QLabel*& nombre) {
    auto* lab = new QLabel(QStringLiteral("Clte/Prv inicial:"), parent);
    edit = new TEdit(parent);
    edit->SetMaxLen(10);
    edit->SetUpper(true);
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("99999999999")) + 16);
    lab->setBuddy(edit);
    boton = botonPuntos(parent);
    nombre = new QLabel(parent);
    nombre->setMinimumWidth(220);
    azul(nombre);
    l->addWidget(lab, fila, 0);
    l->addWidget(edit, fila, 1);
    l->addWidget(boton, fila, 2);
    l->addWidget(nombre, fila, 3);
}

QGroupBox* grupoCriterioCaja(QWidget* parent, std::string_view texto, QCheckBox*& chk) {
    auto* g = new QGroupBox(QStringLiteral("Criterio de caja"), parent);
    auto* l = new QVBoxLayout(g);
    chk = new QCheckBox(toQString(texto), g);
    chk->setChecked(true);
    l->addWidget(chk);
    return g;
}

void muestraTotales(const ExtractoModelo::Totales& t, QLabel* debe, QLabel* haber, QLabel* diferencia,
                    const char* picDiferencia) {
    // Each amount is formatted with its reportTransform picture and trimmed, so no padding spaces
    // show.
    auto importe = [](double v, const char* picture) {
        return toQString(sqlcond::allTrim(reportTransform(Value::number(v), picture)));
    };
    debe->setText(importe(t.Debe(), "@E 9,999,999.99"));
    haber->setText(importe(t.Haber(), "@E 9,999,999.99"));
    diferencia->setText(importe(t.Diferencia(), picDiferencia));
    // Only the difference label is recoloured, with the colour Totales::Color gives, converted
    // through fromColorRef.
    QPalette p = diferencia->palette();
    p.setColor(QPalette::WindowText, fromColorRef(t.Color()));
    diferencia->setPalette(p);
}

QWidget* botonesDialogo(QWidget* parent, QPushButton*& ok, QPushButton*& cancel) {
    auto* w = new QWidget(parent);
    auto* b = new QHBoxLayout(w);
    b->setContentsMargins(0, 0, 0, 0);
    // The stretch pushes both buttons to the right edge.
    b->addStretch(1);
    ok = new QPushButton(QStringLiteral("Aceptar"), w);
    // As the default button, "Aceptar" answers Enter. With autoDefault off, "Cancelar" does not
    // take the default when it gets focus.
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("Cancelar"), w);
    cancel->setAutoDefault(false);
    b->addWidget(ok);
    b->addWidget(cancel);
    return w;
}

void azul(QLabel* l) {
    // Only WindowText changes; the rest of the label's palette is kept.
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, fromColorRef(16711680));
    l->setPalette(p);
}

}  // namespace tallyra
