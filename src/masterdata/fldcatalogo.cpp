/*
 * Implements the shared catalogue page, the layout helper for catalogue dialogs and the
 * code-and-name dialog. A TFldCatalogo gets its caption, image, help id, query, table, key and
 * messages from a Catalogo, and the subclass supplies its grid columns, report columns, dialog and
 * refusals. Adding and editing go through the subclass's dialog. Editing and deleting first ask
 * NoEditable or NoBorrable and report a refusal through Rechaza. FichaCatalogo stacks caption rows
 * in a grid above any blocks and the buttons, and TFrmCodigoNombre builds on it and keeps
 * "Aceptar" from closing while CompruebaCodigo returns a message.
 */
#include "masterdata/fldcatalogo.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/controls.h"
#include "framework/qtext.h"
#include "framework/browse.h"
#include "framework/treport.h"
#include "shell/frminput.h"
#include "shell/frmmainmaster.h"

namespace tallyra {

// TFldCatalogo ---------------------------------------------------------------------------------

TFldCatalogo::TFldCatalogo(QWidget* parent, Catalogo catalogo)
    : TFldMaestro(parent), oRSCatalogo(catalogo.tabla), catalogo_(std::move(catalogo)) {
    nImage = catalogo_.image;
    nHelpId = catalogo_.helpId;
}

void TFldCatalogo::CreateForm() {
    SetCaption(catalogo_.caption);
    // The query is opened before the grid is bound, so the grid is given a dataset that already
    // holds the rows in key order.
    abreConsulta(*this, oRSCatalogo, catalogo_.sql, catalogo_.tabla, catalogo_.clave);
    oBrowse = new TDBBrowse(this);
    oBrowse->SetDataSet(&oRSCatalogo);
    oBrowse->SetColumns(Columnas());
}

// The dialog lives only for this call; SetData runs only when Append returns true.
void TFldCatalogo::AddRecord() {
    std::unique_ptr<TFormInput> dlg = Dialogo();
    if (dlg->Append()) SetData();
}

void TFldCatalogo::EditRecord() {
    // There is nothing to edit when the table is empty or the cursor is past the last row. This
    // check comes before NoEditable, so that hook always sees a current row.
    if (oRSCatalogo.RecCount() == 0 || oRSCatalogo.Eof()) return;
    if (auto no = NoEditable()) {
        Rechaza(*no);
        return;
    }
    std::unique_ptr<TFormInput> dlg = Dialogo();
    dlg->Edit();
    // Focus goes back to the grid after the dialog, whatever Edit returned.
    if (oBrowse) oBrowse->setFocus();
}

void TFldCatalogo::DeleteRecord() {
    // The read-only guard comes first, so no row check or question is reached for such a user.
    if (SOLOLECTURA()) return;
    if (oRSCatalogo.RecCount() == 0 || oRSCatalogo.Eof()) return;
    if (auto no = NoBorrable()) {
        Rechaza(*no);
        return;
    }
    // A non-empty warning from AvisoBorrar is put before the question with a blank line between
    // them ("X" becomes "X\r\n\r\n" followed by the question); an empty one leaves the question
    // alone.
    const std::string aviso = AvisoBorrar();
    borraFila(oRSCatalogo, aviso.empty() ? catalogo_.preguntaBorrar : aviso + "\r\n\r\n" + catalogo_.preguntaBorrar);
}

void TFldCatalogo::Rechaza(const std::string& mensaje) { interaction().warning(mensaje, ""); }

void TFldCatalogo::SetDefault() { estableceDefecto(*this, oRSCatalogo, catalogo_.preguntaDefecto); }

std::unique_ptr<TReport> TFldCatalogo::Informe() {
    // The generic list report over the page's rows comes first, and the subclass then adds its own
    // columns to it.
    auto rep = informeListado(*this, oRSCatalogo, catalogo_.tituloListado);
    ColumnasListado(*rep);
    return rep;
}

// The dataset is held by reference and read each time the cell is evaluated, so the value follows
// the current row as the report moves; the dataset must outlive the report.
ReportValue campoFila(const DataSet& ds, const char* campo) {
    return [&ds, campo] { return ds.FieldGet(campo); };
}

// FichaCatalogo --------------------------------------------------------------------------------

FichaCatalogo::FichaCatalogo(TFormInput& dlg) : dlg_(dlg), v_(new QVBoxLayout(&dlg)), grid_(new QGridLayout) {
    // The vertical layout belongs to the dialog, and the grid is its first item, so every caption
    // row sits above any block and the buttons.
    v_->addLayout(grid_);
    // Spare width goes to column 4, beyond the caption and control columns, which keeps the rows
    // packed to the left.
    grid_->setColumnStretch(4, 1);
}

// Captions go in column 0 and controls in column 1. With a companion control, both go into a row
// with 4 pixels of spacing and a trailing stretch. filas_ advances on each call, so rows appear in
// call order.
void FichaCatalogo::fila(std::u8string_view caption, QWidget* control, QWidget* junto) {
    grid_->addWidget(etiqueta(&dlg_, caption), filas_, 0);
    if (junto) {
        auto* h = new QHBoxLayout;
        h->setSpacing(4);
        h->addWidget(control);
        h->addWidget(junto);
        h->addStretch(1);
        grid_->addLayout(h, filas_, 1);
    } else {
        grid_->addWidget(control, filas_, 1, Qt::AlignLeft);
    }
    ++filas_;
}

void FichaCatalogo::bloque(QWidget* w) { v_->addWidget(w); }

void FichaCatalogo::bloque(QLayout* l) { v_->addLayout(l); }

void FichaCatalogo::botones() {
    // The stretch pushes the buttons to the bottom; nothing should be added after this call.
    v_->addStretch(1);
    v_->addWidget(dlg_.AddOkCancelButtons());
}

// TFrmCodigoNombre -----------------------------------------------------------------------------

TFrmCodigoNombre::TFrmCodigoNombre(QWidget* owner, DataSet* ds, const char* caption, int helpId, const char* picture)
    : TFormInput(owner, ds), picture_(picture) {
    SetCaption(caption);
    nHelpId = helpId;
}

void TFrmCodigoNombre::CreateForm() {
    FichaCatalogo f(*this);
    oCodigo = campo(this, "Codigo", 0, picture_);
    oCodigo->setToolTip(toQString(ansi(u8"Indique un número o letra para identificar el diario")));
    // The code field is one character wider than the field's maximum length.
    anchoCampo(oCodigo, oCodigo->maxLength() + 1);
    oNombre = campo(this, "Nombre", 20);
    anchoCampo(oNombre, 20);
    f.fila(u8"Código:", oCodigo);
    f.fila(u8"Nombre:", oNombre);
    f.botones();
}

void TFrmCodigoNombre::Accept() {
    // When the subclass's check returns a message, the warning is shown and the dialog stays open
    // with focus in the code; only a passing code reaches the base Accept.
    if (auto no = CompruebaCodigo()) {
        interaction().warning(*no, "");
        oCodigo->setFocus();
        return;
    }
    TFormInput::Accept();
}

}  // namespace tallyra
