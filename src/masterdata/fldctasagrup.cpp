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

TFldCtasAgrup::TFldCtasAgrup(QWidget* parent) : TFldMaestro(parent) {
    nImage = 12;
    nHelpId = kHelpId;
}

void TFldCtasAgrup::CreateForm() {
    SetCaption(ansi(u8"Cuentas agrupación"));
    abreConsulta(*this, oRSCtasAgrup, kSql, "CtasAgrup");
    oBrowse = new TDBBrowse(this);
    oBrowse->SetDataSet(&oRSCtasAgrup);
    oBrowse->SetColumns({
        fieldColumn(ansi(u8"Código"), "Codigo", 80),
        fieldColumn("Nombre", "Nombre", 460),
        fieldColumn("Tipo", "Tipo", 50, Qt::AlignCenter),
    });
}

void TFldCtasAgrup::AddRecord() { altaConDialogo<TFrmCtasAgrup>(*this, oRSCtasAgrup); }

void TFldCtasAgrup::EditRecord() { edicionConDialogo<TFrmCtasAgrup>(*this, oRSCtasAgrup); }

void TFldCtasAgrup::DeleteRecord() {
    if (oRSCtasAgrup.RecCount() == 0 || oRSCtasAgrup.Eof()) return;
    if (SOLOLECTURA()) return;
    borraFila(oRSCtasAgrup, ansi(u8"¿Desea suprimir la cuenta de agrupación seleccionada?"));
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


// TFrmCtasAgrup -------------------------------------------------------------------------------

TFrmCtasAgrup::TFrmCtasAgrup(QWidget* owner, DataSet* ds) : TFormInput(owner, ds) {
    SetCaption(ansi(u8"Cuentas de agrupación"));
    nHelpId = TFldCtasAgrup::kHelpId;
}

void TFrmCtasAgrup::CreateForm() {
    CamposCuenta c = formularioCuenta(*this, "999999");
    oCodigo = c.codigo;
    oNombre = c.nombre;
    oTipo = c.tipo;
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
