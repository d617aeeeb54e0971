/*
 * The standard descriptions catalogue ("Conceptos contables") built on TFldCatalogo: a Catalogo
 * that describes the page, a grid and a report each with a code column and a name column, and
 * TFrmConceptos, a code-and-name dialog whose code picture is "99". The code check is handed to
 * revisaCodigoConcepto, and only on a new record is the typed code replaced by its stored form.
 */
#include "masterdata/fldconceptos.h"

#include "core/text.h"
#include "framework/controls.h"
#include "framework/treport.h"
#include "masterdata/catalogos.h"

namespace tallyra {

namespace {
// The Catalogo passed to the base constructor; the key keeps its "Codigo" default and the refresh
// option stays on.
Catalogo conceptos() {
    Catalogo c;
    c.caption = "Conceptos contables";
    c.image = 10;
    c.helpId = TFldConceptos::kHelpId;
    c.sql = "SELECT * FROM conceptos ORDER BY Codigo";
    c.tabla = "Conceptos";
    c.preguntaBorrar = ansi(u8"¿Desea suprimir el concepto contable seleccionado?");
    c.preguntaDefecto = ansi(
        u8"A través de esta opción se establecen los actuales conceptos como conceptos por defecto para nuevas empresas");
    c.tituloListado = "Listado de conceptos contables";
    return c;
}
}  // namespace

TFldConceptos::TFldConceptos(QWidget* parent) : TFldCatalogo(parent, conceptos()) {}

std::vector<BrowseColumn> TFldConceptos::Columnas() {
    return {fieldColumn(ansi(u8"Código"), "Codigo", 60, Qt::AlignCenter), fieldColumn("Nombre", "Nombre", 240)};
}

void TFldConceptos::ColumnasListado(TReport& rep) {
    rep.addColumn({ansi(u8"Código")}, campoFila(oRSCatalogo, "Codigo"), {}, 6).align = ReportAlign::Center;
    rep.addColumn({"Nombre"}, campoFila(oRSCatalogo, "Nombre"), {}, 40);
}

std::unique_ptr<TFormInput> TFldConceptos::Dialogo() { return std::make_unique<TFrmConceptos>(this, &oRSCatalogo); }

TFrmConceptos::TFrmConceptos(QWidget* owner, DataSet* ds)
    : TFrmCodigoNombre(owner, ds, "Conceptos contables", TFldConceptos::kHelpId, "99") {}

// A message from revisaCodigoConcepto stops "Aceptar". On an append, the code is rewritten by
// codigoConcepto and stored in the field before the base Accept saves the row; an edited row keeps
// its code as it is.
std::optional<std::string> TFrmConceptos::CompruebaCodigo() {
    if (auto no = revisaCodigoConcepto(oCodigo->GetText(), lAppend, *oRS)) return no;
    if (lAppend) {
        oCodigo->SetText(codigoConcepto(oCodigo->GetText()));
        oCodigo->StoreToField();
    }
    return std::nullopt;
}

}  // namespace tallyra
