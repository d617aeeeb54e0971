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

#include "framework/gridmodel.h"

class QPushButton;
class QWidget;

namespace tallyra {

class DataSet;
class TFormFolder;
class TReport;

BrowseColumn columnaGrid(const std::string& titulo, const char* campo, int ancho, Qt::Alignment alineacion = {});

// The page's list report: the company header, the title, rows over `ds`.
std::unique_ptr<TReport> informeListado(TFormFolder& page, DataSet& ds, const std::string& titulo);
// Prints (1), previews (2) or exports (3) the report; the data set keeps its row.
void muestraListado(TFormFolder& page, DataSet& ds, TReport& rep, int nTipo);

// "Establecer como defecto": the read-only guard, the question (`pregunta`
// + two line breaks + "¿Desea continuar?"), the main window's SetDefault
// with the page's data set and its answer.
void estableceDefecto(TFormFolder& page, const DataSet& ds, const std::string& pregunta);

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
