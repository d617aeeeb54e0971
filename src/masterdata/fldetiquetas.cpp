/*
 * Builds the entry labels page on the shared catalogue page, plus its one-field dialog. The page
 * takes its query, key and prompts from etiquetas(). When services are present, the page asks them
 * whether the current label may be deleted and shows a refusal as a stop message. The dialog
 * records the old name and whether it is used in PreEdit, and checks the typed name in Accept. In
 * PostEdit it hands the old and new names to renombraEtiqueta, whose result decides whether the
 * edit stands.
 */
#include "masterdata/fldetiquetas.h"

#include "core/interaction.h"
#include "core/text.h"
#include "framework/controls.h"
#include "framework/treport.h"
#include "masterdata/catalogos.h"
#include "shell/contashellservices.h"

namespace tallyra {

namespace {
Catalogo etiquetas() {
    Catalogo c;
    c.caption = "Etiquetas contables";
    c.image = 25;
    c.helpId = TFldEtiquetas::kHelpId;
    c.sql = "SELECT * FROM Etiquetas ORDER BY Nombre";
    c.tabla = "Etiquetas";
    c.clave = "Nombre";
    c.preguntaBorrar = ansi(u8"¿Desea suprimir la etiqueta seleccionada?");
    c.preguntaDefecto = ansi(
        u8"A través de esta opción se establecen las actuales etiquetas como etiquetaso por defecto para nuevas "
        u8"empresas");
    c.tituloListado = "Listado de etiquetas";
    return c;
}

// Any non-text value of Nombre reads as an empty name, so callers never see a null.
std::string nombre(const DataSet& ds) {
    Value v = ds.FieldGet("Nombre");
    return v.isText() ? v.asText() : std::string();
}
}  // namespace

TFldEtiquetas::TFldEtiquetas(QWidget* parent) : TFldCatalogo(parent, etiquetas()) {}

std::vector<BrowseColumn> TFldEtiquetas::Columnas() { return {fieldColumn("Nombre", "Nombre", 200)}; }

void TFldEtiquetas::ColumnasListado(TReport& rep) {
    rep.addColumn({"Nombre"}, campoFila(oRSCatalogo, "Nombre"), {}, 40);
}

std::unique_ptr<TFormInput> TFldEtiquetas::Dialogo() { return std::make_unique<TFrmEtiquetas>(this, &oRSCatalogo); }

std::optional<std::string> TFldEtiquetas::NoBorrable() {
    // Without services nothing blocks the delete.
    if (!OSRV) return std::nullopt;
    return impideBorrarEtiqueta(*OSRV, nombre(oRSCatalogo));
}

void TFldEtiquetas::Rechaza(const std::string& mensaje) { interaction().stop(mensaje, ""); }

TFrmEtiquetas::TFrmEtiquetas(QWidget* owner, DataSet* ds) : TFormInput(owner, ds) {
    SetCaption("Etiquetas contables");
    nHelpId = TFldEtiquetas::kHelpId;
    // The name is the key, and it may be changed.
    lFirstDCDisabledOnEdit = false;
}

void TFrmEtiquetas::CreateForm() {
    FichaCatalogo f(*this);
    oNombre = campo(this, "Nombre", 10, "NNNNNNNNNN");
    anchoCampo(oNombre, 10);
    f.fila(u8"Nombre:", oNombre);
    f.botones();
}

bool TFrmEtiquetas::PreEdit() {
    anterior_ = nombre(*oRS);
    // Taken once, before any typing, so PostEdit still knows the original name and use after the
    // row holds the new one; without services the label counts as unused.
    usada_ = OSRV && OSRV->EtiquetaUsada(anterior_);
    return true;
}

void TFrmEtiquetas::Accept() {
    if (oNombre->GetText().empty()) {
        interaction().beep();
        oNombre->setFocus();
        return;
    }
    if (OSRV) {
        // A new label passes an empty view as the old name; an edited one passes its own previous
        // name to revisaNombreEtiqueta.
        if (auto no = revisaNombreEtiqueta(*OSRV, oNombre->GetText(), lAppend ? std::string_view() : anterior_)) {
            interaction().warning(*no, "");
            oNombre->setFocus();
            return;
        }
    }
    TFormInput::Accept();
}

bool TFrmEtiquetas::PostEdit() {
    // A new label has no entries yet, so there is nothing to rename; otherwise the rename's result
    // becomes PostEdit's result.
    if (lAppend || !OSRV) return true;
    return renombraEtiqueta(*OSRV, anterior_, nombre(*oRS), usada_);
}

}  // namespace tallyra
