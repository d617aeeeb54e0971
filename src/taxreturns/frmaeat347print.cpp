/*
 * Builds and drives the model 347 output for one year. The dialog collects the year, the first
 * page number and one of four outputs. BtnOKClick sends the first three outputs through Imprimir,
 * and the fourth through a save dialog and then Exportar. Both paths fetch their rows through
 * filas, which asks the shell services for the year's data set and turns it into Fila347 rows.
 * Imprimir hands those rows to InformeAeat347, which builds a landscape report grouped by kind of
 * operation, and always closes the dialog; Exportar closes it only when the file is written.
 */
#include "taxreturns/frmaeat347print.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/qtext.h"
#include "framework/reportformat.h"
#include "framework/reportpreview.h"
#include "framework/reportprint.h"
#include "framework/treport.h"
#include "shell/contashellservices.h"
#include "taxreturns/aeatdatos.h"
#include "taxreturns/aeatdialogos.h"

namespace tallyra {

namespace {

// Quarters show nothing for a quarter without operations.
const char* const kPicTrimestre = "@EZ 999,999,999.99";
// The Total and cash-criterion columns use this picture, which lacks the Z of the quarter columns.
const char* const kPicImporte = "@E 999,999,999.99";

// Trims leading and trailing spaces, such as the padding a picture leaves. An all-blank string
// ends up empty: find_first_not_of gives npos, which erases everything, and then find_last_not_of
// gives npos, whose +1 wraps to 0, so the second erase removes nothing.
std::string sinBlancos(std::string s) {
    s.erase(0, s.find_first_not_of(' '));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

}  // namespace

std::unique_ptr<TReport> InformeAeat347(const std::vector<Fila347>& filas, int anio,
                                        std::optional<ReportCompany> empresa, bool pijama) {
    // The rows are copied into a shared vector that every column lambda holds, so the report does
    // not depend on the caller's vector after this returns. fila reads the row at the report's
    // current position through r, the report these lambdas are handed to.
    auto rep = std::make_unique<TReport>(std::move(empresa), pijama);
    TReport* r = rep.get();
    auto datos = std::make_shared<const std::vector<Fila347>>(filas);
    auto fila = [datos, r]() -> const Fila347& { return (*datos)[r->currentRow()]; };
    rep->fonts = {ReportFont{"Arial Narrow", 10}, ReportFont{"Arial Narrow", 12, true}, ReportFont{"Arial Narrow", 8}};
    rep->jobName = "Tallyra: Aeat-347";
    rep->pageSetup.landscape = true;
    rep->addTitle("*** AEAT - MODELO 347 (Operaciones mayores de 3.005,06 euros) ***", 2);
    rep->addTitle(std::string(), 3);
    // The year goes through a picture and is stripped of the picture's padding before it is placed
    // between the brackets.
    rep->addTitle("( Periodo: " + sinBlancos(reportTransform(Value::integer(anio), "@E 9,999")) + " )", 3);
    rep->addHeader(rep->ReportHeader(anio));
    rep->addHeader(std::string());
    // A group break is taken on the raw tipo value; the Tipo column then shows "S" as "Sop." and
    // any other value as "Rep.".
    rep->addGroup([fila] { return Value::text(fila().tipo); });
    rep->addColumn({"Tipo"}, [fila] { return Value::text(fila().tipo == "S" ? "Sop." : "Rep."); }).align =
        ReportAlign::Center;
    rep->addColumn({"Nombre"}, [fila] { return Value::text(fila().nombre); }, {}, 40);
    // Wide enough for a foreign VAT number.
    rep->addColumn({"Cif"}, [fila] { return Value::text(fila().cif); }, {}, 14);
    rep->addColumn({"Provincia"}, [fila] { return Value::text(fila().provincia); }, {}, 10);
    // Four quarter columns, headed "Trim 1º" to "Trim 4º". Each lambda captures its own t, so
    // column t reads trimestre[t].
    for (int t = 0; t < 4; ++t)
        rep->addColumn({ansi(u8"Trim ") + std::to_string(t + 1) + ansi(u8"º")},
                       [fila, t] { return Value::number(fila().trimestre[t], 0, 2); }, kPicTrimestre, 12, true);
    rep->addColumn({"Total"}, [fila] { return Value::number(fila().total, 0, 2); }, kPicImporte, 0, true);
    rep->addColumn({"Crit. Caja"}, [fila] { return Value::number(fila().critCaja, 0, 2); }, kPicImporte, 0, true);
    // The report's row count comes from the same copy that the lambdas index.
    rep->setRows(datos->size());
    return rep;
}

// TFrmAeat347Print ----------------------------------------------------------------------------

TFrmAeat347Print::TFrmAeat347Print(QWidget* owner) : TFormPrint(owner) {
    SetCaption("Modelo AEAT - 347");
    nHelpId = kHelpId;
}

void TFrmAeat347Print::CreateForm() {
    auto* v = new QVBoxLayout(this);

    QHBoxLayout* p = nullptr;
    // grupoPeriodoAeat builds the period group, sets oEdAnio, and returns through p the row layout
    // that then gets the stretch.
    oGbPeriodo = grupoPeriodoAeat(this, oEdAnio, &p);
    p->addStretch(1);
    v->addWidget(oGbPeriodo);

    oGbImpresion = new QGroupBox(toQString(ansi(u8"Impresión")), this);
    auto* i = new QHBoxLayout(oGbImpresion);
    oEdNumPag = new QSpinBox(oGbImpresion);
    oEdNumPag->setRange(1, 9999999);
    oEdNumPag->setValue(1);
    auto* pagLabel = new QLabel(toQString(ansi(u8"Nº de página inicial:")), oGbImpresion);
    pagLabel->setBuddy(oEdNumPag);
    i->addWidget(pagLabel);
    i->addWidget(oEdNumPag);
    i->addStretch(1);
    v->addWidget(oGbImpresion);

    oGbSalida = new QGroupBox(QStringLiteral("Salida"), this);
    auto* s = new QGridLayout(oGbSalida);
    // Radio k is stored as oRbSalida[k], so this order must match the Salida enum (0 preview, 1
    // printer, 2 Excel, 3 AEAT file). Each toggle re-runs ajustaSalida.
    const char8_t* textos[4] = {u8"Previsualización", u8"Impresora directo", u8"Exportar a Excel", u8"Fichero AEAT"};
    for (int k = 0; k < 4; ++k) {
        oRbSalida[k] = new QRadioButton(toQString(ansi(textos[k])), oGbSalida);
        s->addWidget(oRbSalida[k], k, 0);
        connect(oRbSalida[k], &QRadioButton::toggled, this, [this] { ajustaSalida(); });
    }
    // The support is a choice of its own, apart from the outputs.
    auto* soporte = new QWidget(oGbSalida);
    auto* sl = new QVBoxLayout(soporte);
    sl->setContentsMargins(0, 0, 0, 0);
    oRbTelematico = new QRadioButton(toQString(ansi(u8"Telemático")), soporte);
    oRbDvd = new QRadioButton(QStringLiteral("DVD"), soporte);
    oRbTelematico->setChecked(true);
    sl->addWidget(oRbTelematico);
    sl->addWidget(oRbDvd);
    // The support block sits in column 1 from row 3, beside "Fichero AEAT", and spans two rows.
    s->addWidget(soporte, 3, 1, 2, 1);
    s->setColumnStretch(2, 1);
    // Preview is the starting output; checking it fires toggled, which adjusts the other controls.
    oRbSalida[Previsualizacion]->setChecked(true);
    v->addWidget(oGbSalida);

    v->addStretch(1);
    v->addLayout(botonesAeat(this, oBtnOk, oBtnCancel));
    connect(oBtnOk, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    connect(oBtnCancel, &QPushButton::clicked, this, [this] { End(kResultCancel); });
    ajustaSalida();
}

// Gives 0 until CreateForm has built the year control.
int TFrmAeat347Print::Anio() const { return oEdAnio ? oEdAnio->value() : 0; }

// The first checked button wins; with none checked, the result is preview.
TFrmAeat347Print::Salida TFrmAeat347Print::SalidaElegida() const {
    for (int k = 0; k < 4; ++k)
        if (oRbSalida[k] && oRbSalida[k]->isChecked()) return static_cast<Salida>(k);
    return Previsualizacion;
}

void TFrmAeat347Print::ElegirSalida(Salida s) {
    // EnsureCreated builds the form first, so the button exists; checking it fires toggled and so
    // runs ajustaSalida.
    EnsureCreated();
    oRbSalida[s]->setChecked(true);
}

void TFrmAeat347Print::ajustaSalida() {
    // Returns while the controls are not yet built. The support choice matters only for the file,
    // and the starting page only for the printed or previewed report.
    if (!oRbTelematico || !oEdNumPag) return;
    Salida s = SalidaElegida();
    oRbTelematico->setEnabled(s == FicheroAeat);
    oRbDvd->setEnabled(s == FicheroAeat);
    oEdNumPag->setEnabled(s == Previsualizacion || s == Impresora);
}

std::vector<Fila347> TFrmAeat347Print::filas() {
    // Without services there are no rows. The WaitCursor lives while the query runs and while its
    // rows are converted.
    if (!OSRV) return {};
    WaitCursor wait;
    std::unique_ptr<DataSet> ds = OSRV->Aeat347(Anio());
    return filasAeat347(*ds);
}

void TFrmAeat347Print::BtnOKClick() {
    Salida s = SalidaElegida();
    if (s != FicheroAeat) {
        // Printer gives 1, preview 2 and Excel 3, matching the cases of Imprimir.
        Imprimir(s == Impresora ? 1 : s == Previsualizacion ? 2 : 3);
        return;
    }
    std::string fichero = pideFicheroAeat(this, "Modelos exportados Aeat", "347");
    // An empty name means the save dialog was cancelled, and the dialog stays open.
    if (fichero.empty()) return;
    Exportar(fichero);
}

bool TFrmAeat347Print::Exportar(const std::string& fichero) {
    if (!OSRV) return false;
    std::vector<Fila347> datos = filas();
    // The declarant is built with the DVD flag, so the support choice reaches the file.
    bool ok = GrabaAeat347(fichero, Anio(), declaranteAeat(*OSRV, oRbDvd->isChecked()), datos);
    // Nothing written: the dialog stays, for another folder or output.
    if (ok) End(kResultOk);
    return ok;
}

void TFrmAeat347Print::Imprimir(int nTipo) {
    std::unique_ptr<TReport> rep = InformeAeat347(filas(), Anio(), empresaInforme(), pijamaInforme());
    // The starting page is set for every output. The last page is reported back only when printing
    // or preview returns true.
    rep->setFirstPage(oEdNumPag->value());
    switch (nTipo) {
        case 1:
            if (printReport(*rep, impresoraInforme())) LastPagePrinted(rep->lastPage());
            break;
        case 2:
            if (previewReport(*rep, impresoraInforme(), this)) LastPagePrinted(rep->lastPage());
            break;
        default: excelReport(*rep, oExcelOpener); break;
    }
    // Closes even when the printer or preview returned false, and after the Excel output.
    End(kResultOk);
}

}  // namespace tallyra
