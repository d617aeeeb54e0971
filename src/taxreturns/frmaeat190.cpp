/*
 * Holds the model 190 dialog and its withholdings report. BtnOKClick calls Exportar, which reads
 * the year's totals from OSRV and, when they count any persons, the detail rows. It hands both,
 * with the declarant built from the support choice, to GrabaAeat190. When the report box is
 * ticked, Imprimir then reads the detail rows again and previews InformeAeat190. The year field
 * set up by grupoPeriodoAeat bounds both reads to the first and last day of that year.
 */
#include "taxreturns/frmaeat190.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/date.h"
#include "core/interaction.h"
#include "core/text.h"
#include "framework/qtext.h"
#include "framework/reportpreview.h"
#include "shell/contashellservices.h"
#include "shell/frmmainmaster.h"
#include "taxreturns/aeatdatos.h"
#include "taxreturns/aeatdialogos.h"

namespace tallyra {

std::unique_ptr<TReport> InformeAeat190(const std::vector<Fila190>& filas, std::int32_t desde, std::int32_t hasta,
                                        std::optional<ReportCompany> empresa, bool pijama) {
    auto rep = std::make_unique<TReport>(std::move(empresa), pijama);
    TReport* r = rep.get();
    // The rows are copied into a shared vector because the column lambdas outlive this call. Each
    // lambda indexes the copy by the report's current row through r, a pointer to the report that
    // owns the lambdas.
    auto datos = std::make_shared<const std::vector<Fila190>>(filas);
    auto fila = [datos, r]() -> const Fila190& { return (*datos)[r->currentRow()]; };
    rep->fonts = {ReportFont{"Arial Narrow", 10}, ReportFont{"Arial Narrow", 12, true}, ReportFont{"Arial Narrow", 8}};
    rep->jobName = "Tallyra: Informe de retencionea Aeat 190";
    rep->addTitle("*** INFORME DE RETENCIONES AEAT 190 ***", 2);
    rep->addTitle(std::string(), 3);
    rep->addTitle("Fechas: " + formatDate(desde) + " -- " + formatDate(hasta), 3);
    // The header takes the year of the starting date.
    rep->addHeader(rep->ReportHeader(fromDayNumber(desde).year));
    rep->addHeader(std::string());
    rep->addColumn({"Cif"}, [fila] { return Value::text(fila().cif); }, {}, 12);
    rep->addColumn({"Nombre"}, [fila] { return Value::text(fila().nombre); }, {}, 40);
    rep->addColumn({"Clave"}, [fila] { return Value::text(fila().clave); }).align = ReportAlign::Center;
    rep->addColumn({"SubClave"}, [fila] { return Value::text(fila().subClave); }).align = ReportAlign::Center;
    rep->addColumn({"Base"}, [fila] { return Value::number(fila().base, 0, 2); }, "@E 999,999,999.99", 0, true);
    rep->addColumn({"Cuota"}, [fila] { return Value::number(fila().cuota, 0, 2); }, "@E 999,999,999.99", 0, true);
    // The row count tells the report how many times to call the column lambdas.
    rep->setRows(datos->size());
    return rep;
}

// TFrmAeat190 ---------------------------------------------------------------------------------

TFrmAeat190::TFrmAeat190(QWidget* owner) : TForm(owner ? owner->window() : mainForm()) {
    // A process dialog: its fields are what the file is written with.
    lWatchAll = false;
    SetCaption("Modelo AEAT - 190");
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
}

void TFrmAeat190::CreateForm() {
    auto* v = new QVBoxLayout(this);
    auto* fila = new QHBoxLayout;

    oGbPeriodo = grupoPeriodoAeat(this, oEdAnio);
    fila->addWidget(oGbPeriodo);

    auto* soporte = new QGroupBox(QStringLiteral("Tipo de soporte"), this);
    auto* t = new QHBoxLayout(soporte);
    oRbTelematico = new QRadioButton(toQString(ansi(u8"Telemático")), soporte);
    oRbDvd = new QRadioButton(QStringLiteral("DVD"), soporte);
    // Telematic support is the default. Only oRbDvd is read to build the declarant.
    oRbTelematico->setChecked(true);
    t->addWidget(oRbTelematico);
    t->addWidget(oRbDvd);
    fila->addWidget(soporte);
    v->addLayout(fila);

    auto* salida = new QGroupBox(QStringLiteral("Salida"), this);
    auto* s = new QVBoxLayout(salida);
    auto* f = new QHBoxLayout;
    oEdFile = new QLineEdit(salida);
    // The path can only be set through the "..." button or SetFichero.
    oEdFile->setReadOnly(true);
    oEdFile->setMinimumWidth(320);
    oBtnFile = new QToolButton(salida);
    oBtnFile->setText(QStringLiteral("..."));
    f->addWidget(oEdFile, 1);
    f->addWidget(oBtnFile);
    s->addLayout(f);
    oChkInforme = new QCheckBox(QStringLiteral("Generar igualmente un informe a previsualizar"), salida);
    s->addWidget(oChkInforme);
    v->addWidget(salida);

    auto* nota = new QGroupBox(QStringLiteral("Nota importante"), this);
    auto* n = new QVBoxLayout(nota);
    auto* texto = new QLabel(toQString(ansi(
        u8"El fichero de salida generado por Tallyra sólo se podrá presentar directamente ante la AEAT cuando los "
        u8"perceptores NO sean de las claves tipo: A, B01, B02, C y D.\r\n\r\nEn el caso de que existan perceptores "
        u8"con claves distintas se recomienda utilizar el software 'Informativas' proporcionado por la AEAT y desde "
        u8"él importar el fichero generado por Tallyra para de esta forma añadir la información adicional necesaria "
        u8"para ese tipo de claves.")), nota);
    texto->setWordWrap(true);
    // Room for the whole note at the dialog's width.
    texto->setMinimumWidth(480);
    // The label asks for the height its wrapped text needs at 480 pixels, so the note is never
    // clipped.
    texto->setMinimumHeight(texto->heightForWidth(480));
    n->addWidget(texto);
    v->addWidget(nota);

    v->addLayout(botonesAeat(this, oBtnOk, oBtnCancel));
    connect(oBtnFile, &QToolButton::clicked, this, [this] { BtnFileClick(); });
    connect(oBtnOk, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    connect(oBtnCancel, &QPushButton::clicked, this, [this] { End(kResultCancel); });
}

// Gives 0 before the form is built.
int TFrmAeat190::Anio() const { return oEdAnio ? oEdAnio->value() : 0; }
std::string TFrmAeat190::Fichero() const { return oEdFile ? fromQString(oEdFile->text()) : std::string(); }

void TFrmAeat190::SetFichero(const std::string& fichero) {
    // Builds the form first, so the path can be set before the dialog is shown.
    EnsureCreated();
    oEdFile->setText(toQString(fichero));
}

void TFrmAeat190::BtnFileClick() {
    std::string fichero = pideFicheroAeat(this, ansi(u8"Resúmenes exportados Aeat"), "190");
    // A cancelled save dialog leaves the field as it was.
    if (!fichero.empty()) SetFichero(fichero);
}

void TFrmAeat190::BtnOKClick() {
    bool grabado = Exportar();
    // With the report box ticked, the dialog closes after the preview whether or not the file was
    // written. Without it, a failed write keeps the dialog open so it can be corrected.
    if (oChkInforme->isChecked()) {
        Imprimir();
        End(kResultOk);
    } else if (grabado) {
        End(kResultOk);
    }
}

bool TFrmAeat190::Exportar() {
    std::string fichero = Fichero();
    // Without a file name there is nothing to write, and a false result is given silently when
    // only the report was asked for.
    if (fichero.empty()) {
        // With the report box ticked only the report follows.
        if (!oChkInforme->isChecked()) {
            interaction().warning(ansi(u8"Debe indicar el nombre del fichero de exportación"), "");
            oEdFile->setFocus();
        }
        return false;
    }
    if (!OSRV) return false;
    std::int32_t desde = dayNumber(Anio(), 1, 1), hasta = dayNumber(Anio(), 12, 31);
    WaitCursor wait;
    Total190 total = totalAeat190(*OSRV->Aeat190Total(desde, hasta));
    std::vector<Fila190> detalle;
    // With no persons in the totals, the detail query is skipped and the file gets an empty
    // detail.
    if (total.personas != 0) detalle = filasAeat190(*OSRV->Aeat190Detalle(desde, hasta));
    return GrabaAeat190(fichero, Anio(), declaranteAeat(*OSRV, oRbDvd->isChecked()), total, detalle);
}

void TFrmAeat190::Imprimir() {
    if (!OSRV) return;
    std::int32_t desde = dayNumber(Anio(), 1, 1), hasta = dayNumber(Anio(), 12, 31);
    std::vector<Fila190> filas;
    {
        // The wait cursor is scoped to the query so it is gone before the preview opens.
        WaitCursor wait;
        filas = filasAeat190(*OSRV->Aeat190Detalle(desde, hasta));
    }
    // The report reads its own copy of the detail, independent of whether a file was written.
    std::unique_ptr<TReport> rep = InformeAeat190(filas, desde, hasta, empresaInforme(), pijamaInforme());
    previewReport(*rep, impresoraInforme(), this);
}

}  // namespace tallyra
