/*
 * Sets up the catalogue of accounting concepts. A Catalogo description (caption, help id, query
 * ordered by Codigo, table, delete and default prompts, listing title) is handed to TFldCatalogo.
 * That catalogue's browse and printed listing show code and name from oRSCatalogo. TFrmConceptos
 * edits one row of that dataset with a two-character code and a twenty-character name, and checks
 * the code before accepting.
 */
#include "masterdata/fldconceptos.h"

#include "core/interaction.h"
#include "core/text.h"
#include "framework/controls.h"
#include "framework/qtext.h"
#include "framework/treport.h"
#include "masterdata/catalogos.h"

namespace tallyra {

namespace {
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

TFrmConceptos::TFrmConceptos(QWidget* owner, DataSet* ds) : TFormInput(owner, ds) {
    SetCaption("Conceptos contables");
    nHelpId = TFldConceptos::kHelpId;
}

void TFrmConceptos::CreateForm() {
    FichaCatalogo f(*this);
    oCodigo = campo(this, "Codigo", 2, "99");
    oCodigo->setToolTip(toQString(ansi(u8"Indique un número o letra para identificar el diario")));
    anchoCampo(oCodigo, 3);
    oNombre = campo(this, "Nombre", 20);
    anchoCampo(oNombre, 20);
    f.fila(u8"Código:", oCodigo);
    f.fila(u8"Nombre:", oNombre);
    f.botones();
}

void TFrmConceptos::Accept() {
    // revisaCodigoConcepto returns an optional message, and any value rejects the code. The user
    // is warned, focus returns to the code field, and the base Accept is not reached.
    if (auto no = revisaCodigoConcepto(oCodigo->GetText(), lAppend, *oRS)) {
        interaction().warning(*no, "");
        oCodigo->setFocus();
        return;
    }
    // Only for a new record is the typed code replaced by codigoConcepto's form and stored into
    // the field before TFormInput::Accept runs.
    if (lAppend) {
        oCodigo->SetText(codigoConcepto(oCodigo->GetText()));
        oCodigo->StoreToField();
    }
    TFormInput::Accept();
}

}  // namespace tallyra
