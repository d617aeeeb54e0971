/*
 * Builds the bank concepts catalogue page on top of TFldCatalogo. conceptosBancarios fills the
 * Catalogo that the base page receives at construction: the query ordered by Codigo, the table,
 * the delete and defaults questions, and the listing title. The overrides supply the grid columns,
 * the listing columns and the edit dialog. The dialog is TFrmConceptos with its own captions, help
 * id and name length.
 */
#include "banks/fldconceptosbancos.h"

#include "core/text.h"
#include "framework/controls.h"
#include "framework/treport.h"
#include "shell/genericdialogs.h"

namespace tallyra {

namespace {

// The width of ConceptosBancarios.Nombre.
constexpr int kLargoNombre = 60;

Catalogo conceptosBancarios() {
    Catalogo c;
    c.caption = "Conceptos bancarios";
    c.helpId = TFldConceptosBancos::kHelpId;
    c.sql = "SELECT * FROM ConceptosBancarios ORDER BY Codigo";
    c.tabla = "ConceptosBancarios";
    c.refrescar = false;
    c.preguntaBorrar = ansi(u8"¿Desea suprimir el concepto bancario seleccionado?");
    c.preguntaDefecto = ansi(u8"A través de esta opción se establecen los actuales conceptos bancarios como conceptos "
                             u8"por defecto para nuevas empresas");
    c.tituloListado = "Listado de conceptos bancarios";
    return c;
}

}  // namespace

// The Catalogo is built fresh on each construction and handed straight to the base page.
TFldConceptosBancos::TFldConceptosBancos(QWidget* parent) : TFldCatalogo(parent, conceptosBancarios()) {}

std::vector<BrowseColumn> TFldConceptosBancos::Columnas() {
    return {fieldColumn(ansi(u8"Código"), "Codigo", 60, Qt::AlignCenter), fieldColumn("Nombre", "Nombre", 420)};
}

void TFldConceptosBancos::ColumnasListado(TReport& rep) {
    rep.addColumn({ansi(u8"Código")}, campoFila(oRSCatalogo, "Codigo"), {}, 6).align = ReportAlign::Center;
    rep.addColumn({"Nombre"}, campoFila(oRSCatalogo, "Nombre"), {}, 40);
}

std::unique_ptr<TFormInput> TFldConceptosBancos::Dialogo() {
    return std::make_unique<TFrmConceptosBancos>(this, &oRSCatalogo);
}

TFrmConceptosBancos::TFrmConceptosBancos(QWidget* owner, DataSet* ds) : TFrmConceptos(owner, ds) {
    SetCaption("Conceptos bancarios");
    nHelpId = TFldConceptosBancos::kHelpId;
}

void TFrmConceptosBancos::CreateForm() {
    TFrmConceptos::CreateForm();
    // Runs after the base CreateForm has created oNombre, so this limit of kLargoNombre replaces
    // any limit the base form set.
    oNombre->SetMaxLen(kLargoNombre);
    anchoCampo(oNombre, 45);
}

bool TFrmConceptosBancos::PreAppend() {
    SetCaption("Alta de conceptos bancarios");
    return TFrmConceptos::PreAppend();
}

bool TFrmConceptosBancos::PreEdit() {
    SetCaption(ansi(u8"Edición de conceptos bancarios"));
    return TFrmConceptos::PreEdit();
}

}  // namespace tallyra
