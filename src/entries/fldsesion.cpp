/*
 * Shows a read-only list of session lines from SesionModelo, with the journal and date of the
 * current line, an account group and a totals bar. CreateForm builds the model, points oRSMain and
 * the browse at its dataset and loads it through SetData. Each move in the browse runs UpdControls
 * to refresh the header. New entries, deletions and reports are handed to nuevoAsiento or to the
 * model.
 */
#include "entries/fldsesion.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/text.h"
#include "framework/browse.h"
#include "framework/colors.h"
#include "framework/qtext.h"
#include "framework/valueformat.h"
#include "services/contaservicios.h"
#include "shell/contashellservices.h"
#include "shell/frmmainmaster.h"
#include "shell/tabsfolder.h"
#include "shell/windowfuncs.h"

namespace tallyra {

TFldSesion::TFldSesion(QWidget* parent) : TFldListaApuntes(parent) {
    lListsBooks = true;
    nImage = 21;
    nHelpId = kHelpId;
}

TFldSesion::~TFldSesion() {
    // Detaches the browse from the model's dataset before the model that owns it is destroyed.
    if (oBrowse) oBrowse->SetDataSet(nullptr);
}

void TFldSesion::CreateForm() {
    SetCaption(ansi(u8"Sesión"));
    // Without services neither the model nor the widgets exist; the other methods check oSesion or
    // the controls for that.
    if (!OSRV) return;
    oSesion = std::make_unique<SesionModelo>(*OSRV);
    // The model asks the shell's read-only check through this callback.
    oSesion->SoloLectura = [](bool mostrar) { return SOLOLECTURA(mostrar); };
    oRSMain = &oSesion->oRSMain;

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(5, 5, 5, 5);
    auto* arriba = new QHBoxLayout;
    auto* gDiario = new QGroupBox(QStringLiteral("Diario"), this);
    auto* ld = new QGridLayout(gDiario);
    ld->addWidget(new QLabel(QStringLiteral("Tipo:"), gDiario), 0, 0);
    oTipo = new QLabel(gDiario);
    oTipo->setMinimumWidth(30);
    ld->addWidget(oTipo, 0, 1);
    ld->addWidget(new QLabel(QStringLiteral("Fecha:"), gDiario), 1, 0);
    oFecha = new QLabel(gDiario);
    oFecha->setMinimumWidth(80);
    ld->addWidget(oFecha, 1, 1);
    arriba->addWidget(gDiario);
    arriba->addWidget(grupoCuenta("@E 99,999,999.99"), 1);
    v->addLayout(arriba);

    oBrowse = new TDBBrowse(this);
    oBrowse->SetAlternateColor(kClrAlternate);
    oBrowse->SetReadOnly(true);
    oBrowse->SetDataSet(&oSesion->oRSMain);
    // PUNTEO is shown as a check box.
    BrowseColumn conciliado = fieldColumn("Conciliado", "PUNTEO", 70);
    conciliado.kind = BrowseColumn::Kind::Check;
    oBrowse->SetColumns({
        fieldColumn("Cuenta", "CUENTA", 90),
        columnaNumero("Docum.", "DOCUM", "@E 999,999", 60),
        fieldColumn(ansi(u8"Descripción"), "CONCEPTO", 320),
        fieldColumn("DH", "TIPO", 34, Qt::AlignCenter),
        columnaNumero("Importe", "IMPORTE", "@E 99,999,999.99", 110),
        columnaNumero("Asiento", "ASIENTO", "@E 9,999,999", 80),
        conciliado,
    });
    v->addWidget(oBrowse, 1);
    v->addWidget(barraTotales("@E 9,999,999.99"));
    oBrowse->OnChange = [this] { UpdControls(); };
    SetData();
}

void TFldSesion::UpdControls() {
    TFldListaApuntes::UpdControls();
    bool linea = oSesion && oSesion->HayLineas();
    if (oTipo) oTipo->setText(linea ? toQString(oSesion->Diario()) : QString());
    // With no lines both labels are blanked, so they show no stale journal or date.
    if (oFecha) oFecha->setText(linea ? toQString(displayText(Value::date(oSesion->Fecha()))) : QString());
}

void TFldSesion::AddAsiento() {
    if (SOLOLECTURA() || !oSesion) return;
    // The new entry goes to journal "1", dated like the current line, or with kEmptyDay when the
    // session has no lines.
    nuevoAsiento(this, "1", oSesion->HayLineas() ? oSesion->Fecha() : kEmptyDay);
}

void TFldSesion::DeleteRecord() {
    // Totals are recomputed only when the model reports that it deleted an entry.
    if (oSesion && oSesion->BorraAsiento()) CalculaTotales();
}

void TFldSesion::Report(int tipo) {
    if (!oSesion) return;
    KeepPosition keep(oSesion->oRSMain);
    TFrmMainMaster* main = oFrmMain();
    auto rep = oSesion->Informe(empresaInforme(), main && main->lReportPijama);
    sacaInforme(*this, *rep, tipo);
}

void TFldSesion::SetOptionLists() {
    TOptionList* o = listasComunes();
    // Nothing is added when the common lists aren't available.
    if (!o) return;
    o->AddItem("&Refrescar datos", 2, [this] { RunAction("SetData", [this] { SetData(); }); });
    o->AddItem("A&yuda", 5, [this] { RunAction("Ayuda", [this] { Ayuda(); }); });
    o->AddItem(ansi(u8"Cerrar pesta&ña"), 1, [this] { RunAction("Close", [this] { Close(); }); });
}

}  // namespace tallyra
