/*
 * The accounts page and its dialog. The page is a TFldMaestro written directly over Cuentas, not a
 * TFldCatalogo. Adding and editing go through the shared dialog templates with TFrmCuentas, and
 * deleting passes an empty-row check, the read-only guard and impideBorrarCuenta before the
 * question. The dialog uses a ten-digit masked code. For a new account, the code is checked when
 * focus leaves the code field and again on "Aceptar", and "Aceptar" stays disabled until a check
 * passes.
 */
#include "masterdata/fldcuentas.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/browse.h"
#include "framework/controls.h"
#include "framework/qtext.h"
#include "framework/treport.h"
#include "masterdata/paginas.h"
#include "masterdata/plancuentas.h"
#include "shell/contashellservices.h"
#include "shell/frmmainmaster.h"

namespace tallyra {

// TFldCuentas ---------------------------------------------------------------------------------

TFldCuentas::TFldCuentas(QWidget* parent) : TFldMaestro(parent) {
    nImage = 16;
    nHelpId = kHelpId;
}

void TFldCuentas::CreateForm() {
    SetCaption("Cuentas contables");
    // The account grid reads through kSql and writes back to Cuentas, with no key named here,
    // unlike the catalogue pages.
    abreConsulta(*this, oRSCuentas, kSql, "Cuentas");
    oBrowse = new TDBBrowse(this);
    oBrowse->SetDataSet(&oRSCuentas);
    oBrowse->SetColumns({
        fieldColumn(ansi(u8"Código"), "Codigo", 100),
        fieldColumn("Nombre", "Nombre", 420),
        fieldColumn("Tipo", "Tipo", 50, Qt::AlignCenter),
    });
}

void TFldCuentas::AddRecord() { altaConDialogo<TFrmCuentas>(*this, oRSCuentas); }

void TFldCuentas::EditRecord() { edicionConDialogo<TFrmCuentas>(*this, oRSCuentas); }

void TFldCuentas::DeleteRecord() {
    // Unlike the catalogue pages, the row check comes before the read-only guard.
    if (oRSCuentas.RecCount() == 0 || oRSCuentas.Eof()) return;
    if (SOLOLECTURA()) return;
    Value codigo = oRSCuentas.FieldGet("Codigo");
    // A code that is not text is checked as an empty string. Without the data services, no refusal
    // is possible and the question follows.
    if (auto no = OSRV ? impideBorrarCuenta(*OSRV, codigo.isText() ? codigo.asText() : std::string())
                       : std::nullopt) {
        interaction().warning(*no, "");
        return;
    }
    borraFila(oRSCuentas, ansi(u8"¿Desea suprimir la cuenta contable?"));
}

void TFldCuentas::SetDefault() {
    estableceDefecto(*this, oRSCuentas,
                     ansi(u8"A través de esta opción se establecen las actuales cuentas como cuentas por defecto "
                          u8"para nuevas empresas"));
}

std::unique_ptr<TReport> TFldCuentas::Informe() {
    DataSet& ds = oRSCuentas;
    auto rep = informeListado(*this, ds, "Listado de cuentas de contables");
    // Each call makes a cell that reads the named field of the dataset's current row when
    // evaluated, so the dataset must outlive the report.
    auto texto = [&ds](const char* campo) { return [&ds, campo] { return ds.FieldGet(campo); }; };
    rep->addColumn({ansi(u8"Código")}, texto("Codigo"), {}, 10);
    rep->addColumn({"Nombre"}, texto("Nombre"), {}, 60);
    rep->addColumn({"Tipo"}, [&ds] { return Value::text(nombreTipo(ds.FieldGet("Tipo").asText())); }, {}, 5);
    return rep;
}


// TFrmCuentas ---------------------------------------------------------------------------------

TFrmCuentas::TFrmCuentas(QWidget* owner, DataSet* ds) : TFormInput(owner, ds) {
    SetCaption("Cuentas contables");
    nHelpId = TFldCuentas::kHelpId;
}

void TFrmCuentas::CreateForm() {
    // Ten 9s allow the full ten-digit account code, and mascaraCuenta is applied to it on top of
    // the form's own setup.
    CamposCuenta c = formularioCuenta(*this, "9999999999");
    oCodigo = c.codigo;
    mascaraCuenta(oCodigo);
    oNombre = c.nombre;
    oTipo = c.tipo;
    oBtnCancel = botonCancelar(this);
    // The Cancel button is created here and handed to FieldLeave together with the code check that
    // runs when focus leaves the code field.
    new FieldLeave(oCodigo, oBtnCancel, [this] { ValidaCodigo(); });
}

bool TFrmCuentas::PreAppend() {
    // The code must be checked before the account can be saved.
    if (oBtnOk) oBtnOk->setEnabled(false);
    oCodigo->setFocus();
    return true;
}

bool TFrmCuentas::ValidaCodigo() {
    // An edited account, or one shown without the data services, is never checked, so true comes
    // back unchanged.
    if (!lAppend || !OSRV) return true;
    CodigoCuentaRevisado r = revisaCodigoCuenta(*OSRV, oCodigo->GetText());
    // The revised code can differ from the typed one; it is written back and stored only when it
    // does, so an unchanged code is not touched.
    if (r.codigo != oCodigo->GetText()) {
        oCodigo->SetText(r.codigo);
        oCodigo->StoreToField();
    }
    // On an error, the warning is shown, "Aceptar" is disabled and focus returns to the code, so
    // the new account cannot be saved until a later check passes.
    if (r.error) {
        interaction().warning(*r.error, "");
        if (oBtnOk) oBtnOk->setEnabled(false);
        refocus(oCodigo);
        return false;
    }
    if (oBtnOk) oBtnOk->setEnabled(!SOLOLECTURA(false));
    return true;
}

void TFrmCuentas::Accept() {
    // "Aceptar" may be reached without leaving the code field (a click while typing).
    if (lAppend && !ValidaCodigo()) return;
    TFormInput::Accept();
}

}  // namespace tallyra
