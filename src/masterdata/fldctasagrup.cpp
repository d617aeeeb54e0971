/*
 * The grouping accounts page and its dialog. The page is a TFldCatalogo over CtasAgrup, with code,
 * name and type columns in the grid; the report shows the type through nombreTipo. The dialog
 * builds its code, name and type controls with formularioCuenta, using a six-digit picture. When
 * the data services are present, the dialog checks the code and name with revisaCuentaAgrupacion
 * before saving.
 */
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

namespace {
// The Catalogo for the base constructor: the query reads CtasAgrup in code order, and rows are
// written back to the same table.
Catalogo ctasAgrup() {
    Catalogo c;
    c.caption = ansi(u8"Cuentas agrupación");
    c.image = 12;
    c.helpId = TFldCtasAgrup::kHelpId;
    c.sql = "select * from CtasAgrup order by Codigo";
    c.tabla = "CtasAgrup";
    c.preguntaBorrar = ansi(u8"¿Desea suprimir la cuenta de agrupación seleccionada?");
    c.preguntaDefecto = ansi(
        u8"A través de esta opción se establece la actual configuración de cuentas de agrupación como configuración "
        u8"por defecto para nuevas empresas");
    c.tituloListado = ansi(u8"Listado de cuentas de agrupación");
    return c;
}
}  // namespace

TFldCtasAgrup::TFldCtasAgrup(QWidget* parent) : TFldCatalogo(parent, ctasAgrup()) {}

std::vector<BrowseColumn> TFldCtasAgrup::Columnas() {
    return {
        fieldColumn(ansi(u8"Código"), "Codigo", 80),
        fieldColumn("Nombre", "Nombre", 460),
        fieldColumn("Tipo", "Tipo", 50, Qt::AlignCenter),
    };
}

std::unique_ptr<TFormInput> TFldCtasAgrup::Dialogo() { return std::make_unique<TFrmCtasAgrup>(this, &oRSCatalogo); }

void TFldCtasAgrup::ColumnasListado(TReport& rep) {
    DataSet& ds = oRSCatalogo;
    rep.addColumn({ansi(u8"Código")}, campoFila(ds, "Codigo"), {}, 6);
    rep.addColumn({"Nombre"}, campoFila(ds, "Nombre"), {}, 65);
    // Unlike the grid, the report prints the name that nombreTipo gives for the stored type text,
    // not the raw value, reading the current row each time.
    rep.addColumn({"Tipo"}, [&ds] { return Value::text(nombreTipo(ds.FieldGet("Tipo").asText())); }, {}, 5);
}


// TFrmCtasAgrup -------------------------------------------------------------------------------

TFrmCtasAgrup::TFrmCtasAgrup(QWidget* owner, DataSet* ds) : TFormInput(owner, ds) {
    SetCaption(ansi(u8"Cuentas de agrupación"));
    nHelpId = TFldCtasAgrup::kHelpId;
}

void TFrmCtasAgrup::CreateForm() {
    // formularioCuenta lays out the three controls and returns them; the dialog keeps pointers so
    // Accept can read the code and name and move the focus.
    CamposCuenta c = formularioCuenta(*this, "999999");
    oCodigo = c.codigo;
    oNombre = c.nombre;
    oTipo = c.tipo;
}

void TFrmCtasAgrup::Accept() {
    // Without the data services, no check runs and the base Accept saves what was typed.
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
