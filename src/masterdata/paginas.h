// What the master-data pages and dialogs share: grid columns, the list
// reports (the company header, the report's rows over the page's data set,
// printer, preview or spreadsheet), the "make default" question, and the
// check a dialog runs when the user leaves a field (Tab, a click elsewhere)
// but not when the focus merely goes to a message box or to "Cancelar".
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "framework/browse.h"
#include "framework/gridmodel.h"
#include "shell/frmfolder.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tallyra {

class DataSet;
class TComboBox;
class TEdit;
class TFormInput;
class TReport;

// A master-data page: one query of a table on the company connection, and a
// list report of its rows that prints (1), previews (2) or exports (3).
class TFldMaestro : public TFormFolder {
    Q_OBJECT
public:
    using TFormFolder::TFormFolder;
    void PrintReport() override { Listado(1); }
    void PreviewReport() override { Listado(2); }
    void ExcelReport() override { Listado(3); }
    void Listado(int nTipo);
    // The list report over the main data set.
    virtual std::unique_ptr<TReport> Informe() = 0;
};

// Opens the page's query on the company connection, its rows written back
// to `tabla` by `clave`.
void abreConsulta(TFormFolder& page, DataSet& ds, const char* sql, const char* tabla, const char* clave = "Codigo");

// Adding and editing through the page's dialog over its data set.
template <class Dialogo>
void altaConDialogo(TFormFolder& page, DataSet& ds) {
    Dialogo dlg(&page, &ds);
    if (dlg.Append()) page.SetData();
}
template <class Dialogo>
void edicionConDialogo(TFormFolder& page, DataSet& ds) {
    if (ds.RecCount() == 0) return;
    Dialogo dlg(&page, &ds);
    dlg.Edit();
    if (page.oBrowse) page.oBrowse->setFocus();
}
// Deletes the current row once the user says yes to `pregunta`; a refused
// delete is told with the data set's reason.
void borraFila(DataSet& ds, const std::string& pregunta);

// The fields of the account dialogs: "Código:" (its picture), "Nombre:" (60)
// and "Tipo:" ("Debe"/"Haber" for "D"/"H"), bound to Codigo, Nombre and
// Tipo, above the "Aceptar" and "Cancelar" buttons.
struct CamposCuenta {
    TEdit* codigo;
    TEdit* nombre;
    TComboBox* tipo;
};
CamposCuenta formularioCuenta(TFormInput& dlg, const char* picture);

// A caption of a dialog's field.
QLabel* etiqueta(QWidget* parent, std::u8string_view texto);
// A text field bound to `campo`: a picture, or else a maximum length.
TEdit* campo(QWidget* parent, const char* campo, int largo, std::string_view picture = {});
// A field wide enough for `caracteres` characters of the widest kind.
void anchoCampo(QWidget* campo, int caracteres);
// The field's text selected each time it gets the focus (typed over).
void seleccionaAlEntrar(QLineEdit* campo);
// A "..." button beside a field.
QPushButton* botonPuntos(QWidget* parent);
// An account code field: up to ten digits, or a code with the dot shorthand
// ("430.1"); its text is read with cuentaTecleada.
void mascaraCuenta(TEdit* cuenta);
// An account field (mascaraCuenta), read (cuentaTecleada) when it is left,
// and its "..." opening the account selector (forced, on `rango`) that puts
// the chosen code into it.
void campoCuenta(TEdit* cuenta, QPushButton* boton, QWidget* cancelar, int rango = 0);
void eligeCuenta(TEdit* cuenta, int rango);

// The page's list report: the company header, the title, rows over `ds`.
std::unique_ptr<TReport> informeListado(TFormFolder& page, DataSet& ds, const std::string& titulo);

// "Establecer como defecto": the read-only guard, the question (`pregunta`
// + two line breaks + "¿Desea continuar?"), the main window's SetDefault
// with every row of the table of the page's data set (whatever its grid
// shows) and its answer.
void estableceDefecto(TFormFolder& page, const DataSet& ds, const std::string& pregunta);
// The same for the company's table `tabla`, for a page whose rows are not
// that table's own (a layout with its amounts).
void estableceDefecto(TFormFolder& page, const std::string& tabla, const std::string& pregunta);

// Runs `check` when `field` loses the focus to another control of its
// window, except to `except` (the dialog's "Cancelar").
class FieldLeave : public QObject {
    Q_OBJECT
public:
    FieldLeave(QWidget* field, QWidget* except, std::function<void()> check);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* field_;
    QWidget* except_;
    std::function<void()> check_;
    bool running_ = false;
};

// The "&Cancelar" button of a dialog (TFormInput::AddOkCancelButtons); null when none.
QPushButton* botonCancelar(QWidget* dialog);

// Gives the focus back to a field once the current event is over.
void refocus(QWidget* field);

}  // namespace tallyra
