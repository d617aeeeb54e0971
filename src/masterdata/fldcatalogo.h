// The catalogue page (TFldCatalogo) that the small catalogues of a company
// share: VAT and IGIC types, journals, standard descriptions, entry labels
// and payment methods. One table read by a query in key order into a grid;
// added to and edited through the catalogue's dialog (which saves in its
// own transaction); deleted after the read-only guard, the catalogue's own
// refusal and a question; listed; and made the defaults for new companies.
// A catalogue gives what differs in a Catalogo and overrides the hooks for
// its grid, its list report, its dialog and what its rows forbid.
//
// Also the layout of the catalogue dialogs (FichaCatalogo): rows of a
// caption and its controls, then "Aceptar" and "Cancelar"; and the dialog
// of a code and a name (TFrmCodigoNombre) of journals and descriptions.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/dataset.h"
#include "framework/gridmodel.h"
#include "framework/report.h"
#include "masterdata/paginas.h"
#include "shell/frminput.h"

class QGridLayout;
class QLayout;
class QVBoxLayout;

namespace tallyra {

class TEdit;
class TReport;

struct Catalogo {
    std::string caption;  // the tab's caption
    int image = 0;        // the tab's image
    int helpId = 0;
    const char* sql = "";    // the page's rows, in key order
    const char* tabla = "";  // the table rows are written back to
    const char* clave = "Codigo";
    bool refrescar = true;  // "&Refrescar datos" among the lists
    std::string preguntaBorrar;
    std::string preguntaDefecto;  // before "¿Desea continuar?"
    std::string tituloListado;
};

class TFldCatalogo : public TFldMaestro {
    Q_OBJECT
public:
    TFldCatalogo(QWidget* parent, Catalogo catalogo);

    const Catalogo& catalogo() const noexcept { return catalogo_; }

    void CreateForm() override;
    void SetOptionLists() override { SetBasicOptionLists(true, catalogo_.refrescar); }
    void AddRecord() override;
    void EditRecord() override;
    void DeleteRecord() override;
    void SetDefault() override;
    std::unique_ptr<TReport> Informe() override;

    // The page's rows.
    DataSet oRSCatalogo;

protected:
    virtual std::vector<BrowseColumn> Columnas() = 0;
    // The report's columns over the page's rows.
    virtual void ColumnasListado(TReport& rep) = 0;
    // The catalogue's dialog over the page's rows, owned by the page while it shows.
    virtual std::unique_ptr<TFormInput> Dialogo() = 0;
    // Why the current row cannot be edited or deleted; nothing when it can.
    virtual std::optional<std::string> NoEditable() { return std::nullopt; }
    virtual std::optional<std::string> NoBorrable() { return std::nullopt; }
    // A warning put before the question of deleting the current row
    // (what proposes it to new records); "" for none.
    virtual std::string AvisoBorrar() { return {}; }
    // How a refusal is told: a warning box.
    virtual void Rechaza(const std::string& mensaje);

private:
    Catalogo catalogo_;
};

// A report cell: a field of the current row of `ds`.
ReportValue campoFila(const DataSet& ds, const char* campo);

// The layout of a catalogue dialog.
class FichaCatalogo {
public:
    explicit FichaCatalogo(TFormInput& dlg);
    // A row: the caption, the control and an optional one beside it (a "...").
    void fila(std::u8string_view caption, QWidget* control, QWidget* junto = nullptr);
    // A box of its own under the rows (a group).
    void bloque(QWidget* w);
    void bloque(QLayout* l);
    // The "Aceptar" and "Cancelar" row; ends the layout.
    void botones();

    QGridLayout* grid() const noexcept { return grid_; }

private:
    TFormInput& dlg_;
    QVBoxLayout* v_;
    QGridLayout* grid_;
    int filas_ = 0;
};

// A dialog of "Código:" (its picture) and "Nombre:" (20). "Aceptar" runs
// the catalogue's check of the code: a message keeps the dialog open with
// the focus in the code.
class TFrmCodigoNombre : public TFormInput {
    Q_OBJECT
public:
    TFrmCodigoNombre(QWidget* owner, DataSet* ds, const char* caption, int helpId, const char* picture);
    void CreateForm() override;
    void Accept() override;
    // Why the typed code cannot be saved; a code that can may be put in its
    // stored form here.
    virtual std::optional<std::string> CompruebaCodigo() = 0;

    TEdit* oCodigo = nullptr;
    TEdit* oNombre = nullptr;

private:
    const char* picture_;
};

}  // namespace tallyra
