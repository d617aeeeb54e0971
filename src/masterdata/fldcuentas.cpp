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

TFldCuentas::TFldCuentas(QWidget* parent) : TFormFolder(parent) {
    nImage = 16;
    nHelpId = kHelpId;
}

void TFldCuentas::CreateForm() {
    SetCaption("Cuentas contables");
    oRSMain = &oRSCuentas;
    if (DataConnection* c = oFrmMain() ? oFrmMain()->oDSEmp() : nullptr) {
        oRSCuentas.OpenQuery(*c, kSql);
        oRSCuentas.SetUpdateTable(*c, "Cuentas", {"Codigo"});
    }
    oBrowse = new TDBBrowse(this);
    oBrowse->SetDataSet(&oRSCuentas);
    oBrowse->SetColumns({
        columnaGrid(ansi(u8"Código"), "Codigo", 100),
        columnaGrid("Nombre", "Nombre", 420),
        columnaGrid("Tipo", "Tipo", 50, Qt::AlignCenter),
    });
}

void TFldCuentas::AddRecord() {
    TFrmCuentas dlg(this, &oRSCuentas);
    if (dlg.Append()) SetData();
}

void TFldCuentas::EditRecord() {
    if (oRSCuentas.RecCount() == 0) return;
    TFrmCuentas dlg(this, &oRSCuentas);
    dlg.Edit();
    if (oBrowse) oBrowse->setFocus();
}

void TFldCuentas::DeleteRecord() {
    if (oRSCuentas.RecCount() == 0 || oRSCuentas.Eof()) return;
    if (SOLOLECTURA()) return;
    Value codigo = oRSCuentas.FieldGet("Codigo");
    if (OSRV && OSRV->HayMovimientosEnCuenta(codigo.isText() ? codigo.asText() : std::string())) {
        interaction().warning(msgCuentaConMovimientos(), "");
        return;
    }
    if (!interaction().yesNo(ansi(u8"¿Desea suprimir la cuenta contable?"), "")) return;
    if (!oRSCuentas.Delete()) {
        interaction().warning(ansi(u8"Error de grabación:") + "\r\n\r\n" + oRSCuentas.LastError(), "");
        oRSCuentas.ClearError();
    }
}

void TFldCuentas::SetDefault() {
    estableceDefecto(*this, oRSCuentas,
                     ansi(u8"A través de esta opción se establecen las actuales cuentas como cuentas por defecto "
                          u8"para nuevas empresas"));
}

std::unique_ptr<TReport> TFldCuentas::Informe() {
    DataSet& ds = oRSCuentas;
    auto rep = informeListado(*this, ds, "Listado de cuentas de contables");
    auto texto = [&ds](const char* campo) { return [&ds, campo] { return ds.FieldGet(campo); }; };
    rep->addColumn({ansi(u8"Código")}, texto("Codigo"), {}, 10);
    rep->addColumn({"Nombre"}, texto("Nombre"), {}, 60);
    rep->addColumn({"Tipo"}, [&ds] { return Value::text(nombreTipo(ds.FieldGet("Tipo").asText())); }, {}, 5);
    return rep;
}

void TFldCuentas::Listado(int nTipo) {
    std::unique_ptr<TReport> rep = Informe();
    muestraListado(*this, oRSCuentas, *rep, nTipo);
}

// TFrmCuentas ---------------------------------------------------------------------------------

TFrmCuentas::TFrmCuentas(QWidget* owner, DataSet* ds) : TFormInput(owner, ds) {
    SetCaption("Cuentas contables");
    nHelpId = TFldCuentas::kHelpId;
}

void TFrmCuentas::CreateForm() {
    auto* v = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    oCodigo = new TEdit(this, "Codigo");
    oCodigo->SetPicture("9999999999");
    oNombre = new TEdit(this, "Nombre");
    oNombre->SetMaxLen(60);
    oTipo = new TComboBox(this, "Tipo");
    oTipo->SetItems({"Debe", "Haber"});
    oTipo->SetValues({Value::text("D"), Value::text("H")});
    g->addWidget(new QLabel(toQString(ansi(u8"Código:")), this), 0, 0);
    g->addWidget(oCodigo, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Nombre:"), this), 1, 0);
    g->addWidget(oNombre, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Tipo:"), this), 2, 0);
    g->addWidget(oTipo, 2, 1, Qt::AlignLeft);
    v->addLayout(g);
    v->addWidget(AddOkCancelButtons());
    oBtnCancel = botonCancelar(this);
    oCodigo->setFixedWidth(oCodigo->fontMetrics().horizontalAdvance(QStringLiteral("99999999999")) + 16);
    oNombre->setMinimumWidth(380);
    new FieldLeave(oCodigo, oBtnCancel, [this] { ValidaCodigo(); });
}

bool TFrmCuentas::PreAppend() {
    // The code must be checked before the account can be saved.
    if (oBtnOk) oBtnOk->setEnabled(false);
    oCodigo->setFocus();
    return true;
}

bool TFrmCuentas::ValidaCodigo() {
    if (!lAppend || !OSRV) return true;
    CodigoCuentaRevisado r = revisaCodigoCuenta(*OSRV, oCodigo->GetText());
    if (r.codigo != oCodigo->GetText()) {
        oCodigo->SetText(r.codigo);
        oCodigo->StoreToField();
    }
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
