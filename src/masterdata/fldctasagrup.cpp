#include "masterdata/fldctasagrup.h"

#include <QGridLayout>
#include <QLabel>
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

// TFldCtasAgrup -------------------------------------------------------------------------------

TFldCtasAgrup::TFldCtasAgrup(QWidget* parent) : TFormFolder(parent) {
    nImage = 12;
    nHelpId = kHelpId;
}

void TFldCtasAgrup::CreateForm() {
    SetCaption(ansi(u8"Cuentas agrupación"));
    oRSMain = &oRSCtasAgrup;
    if (DataConnection* c = oFrmMain() ? oFrmMain()->oDSEmp() : nullptr) {
        oRSCtasAgrup.OpenQuery(*c, kSql);
        oRSCtasAgrup.SetUpdateTable(*c, "CtasAgrup", {"Codigo"});
    }
    oBrowse = new TDBBrowse(this);
    oBrowse->SetDataSet(&oRSCtasAgrup);
    oBrowse->SetColumns({
        columnaGrid(ansi(u8"Código"), "Codigo", 80),
        columnaGrid("Nombre", "Nombre", 460),
        columnaGrid("Tipo", "Tipo", 50, Qt::AlignCenter),
    });
}

void TFldCtasAgrup::AddRecord() {
    TFrmCtasAgrup dlg(this, &oRSCtasAgrup);
    if (dlg.Append()) SetData();
}

void TFldCtasAgrup::EditRecord() {
    if (oRSCtasAgrup.RecCount() == 0) return;
    TFrmCtasAgrup dlg(this, &oRSCtasAgrup);
    dlg.Edit();
    if (oBrowse) oBrowse->setFocus();
}

void TFldCtasAgrup::DeleteRecord() {
    if (oRSCtasAgrup.RecCount() == 0 || oRSCtasAgrup.Eof()) return;
    if (SOLOLECTURA()) return;
    if (!interaction().yesNo(ansi(u8"¿Desea suprimir la cuenta de agrupación seleccionada?"), "")) return;
    if (!oRSCtasAgrup.Delete()) {
        interaction().warning(ansi(u8"Error de grabación:") + "\r\n\r\n" + oRSCtasAgrup.LastError(), "");
        oRSCtasAgrup.ClearError();
    }
}

void TFldCtasAgrup::SetDefault() {
    estableceDefecto(*this, oRSCtasAgrup,
                     ansi(u8"A través de esta opción se establece la actual configuración de cuentas de agrupación "
                          u8"como configuración por defecto para nuevas empresas"));
}

std::unique_ptr<TReport> TFldCtasAgrup::Informe() {
    DataSet& ds = oRSCtasAgrup;
    auto rep = informeListado(*this, ds, ansi(u8"Listado de cuentas de agrupación"));
    rep->addColumn({ansi(u8"Código")}, [&ds] { return ds.FieldGet("Codigo"); }, {}, 6);
    rep->addColumn({"Nombre"}, [&ds] { return ds.FieldGet("Nombre"); }, {}, 65);
    rep->addColumn({"Tipo"}, [&ds] { return Value::text(nombreTipo(ds.FieldGet("Tipo").asText())); }, {}, 5);
    return rep;
}

void TFldCtasAgrup::Listado(int nTipo) {
    std::unique_ptr<TReport> rep = Informe();
    muestraListado(*this, oRSCtasAgrup, *rep, nTipo);
}

// TFrmCtasAgrup -------------------------------------------------------------------------------

TFrmCtasAgrup::TFrmCtasAgrup(QWidget* owner, DataSet* ds) : TFormInput(owner, ds) {
    SetCaption(ansi(u8"Cuentas de agrupación"));
    nHelpId = TFldCtasAgrup::kHelpId;
}

void TFrmCtasAgrup::CreateForm() {
    auto* v = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    oCodigo = new TEdit(this, "Codigo");
    oCodigo->SetPicture("999999");
    oNombre = new TEdit(this, "Nombre");
    oNombre->SetMaxLen(60);
    oTipo = new TComboBox(this, "Tipo");
    oTipo->SetItems({"Debe", "Haber"});
    oTipo->SetValues({Value::text("D"), Value::text("H")});
    g->addWidget(new QLabel(toQString(ansi(u8"Código:")), this), 0, 0);
    g->addWidget(oCodigo, 0, 1, Qt::AlignLeft);
    g->addWidget(new QLabel(QStringLiteral("Nombre:"), this), 1, 0);
    g->addWidget(oNombre, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Tipo:"), this), 2, 0);
    g->addWidget(oTipo, 2, 1, Qt::AlignLeft);
    v->addLayout(g);
    v->addWidget(AddOkCancelButtons());
    oCodigo->setFixedWidth(oCodigo->fontMetrics().horizontalAdvance(QStringLiteral("9999999")) + 16);
    oNombre->setMinimumWidth(380);
}

void TFrmCtasAgrup::Accept() {
    if (OSRV) {
        if (auto no = revisaCuentaAgrupacion(*OSRV, lAppend, oCodigo->GetText(), oNombre->GetText())) {
            interaction().warning(no->mensaje, "");
            (no->campo == RechazoAgrupacion::Campo::Codigo ? oCodigo : oNombre)->setFocus();
            return;
        }
    }
    TFormInput::Accept();
}

}  // namespace tallyra
