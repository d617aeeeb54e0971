// What the report dialogs of the books share: the output of a report
// (printer, modal preview or spreadsheet) with the page numbering handed
// on, the account-range fields ("Inicial:" / "Final:" with "..." and the
// name in blue, "<PRIMERA>" / "<ULTIMA>" when the code is not an account),
// the first-page field and the "Salida" choices.
#pragma once

#include <functional>
#include <string>

#include "framework/reportxlsx.h"
#include "framework/treport.h"
#include "reports/extracto.h"
#include "reports/libros.h"

class QGridLayout;
class QHBoxLayout;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QWidget;

namespace tallyra {

class TDateEdit;
class TEdit;
class TFormPrint;
class TRadioGroup;

// Where a dialog's reports go. Tests replace `salida` to keep the report.
struct SalidaInforme {
    FileOpener abrir = openWithDesktop;
    std::function<bool(TReport&, int tipo)> salida;
    std::string cFicheroExcel;  // the last spreadsheet written
    bool guardaPagina = true;   // printed reports move the page counter of the dialog's book
    bool impreso = false;       // a report went to the printer (the caller clears it)

    // 1 prints, 2 previews (modal), 3 writes the spreadsheet and opens it.
    // A printed report (also from its preview) stores its last page as its
    // book's (TFormPrint::cLibro of `parent`); a mere preview does not.
    // Answers whether the report went out.
    bool Saca(QWidget* parent, TReport& rep, int tipo);
};

// One account of a range: its code, "..." and name.
struct CampoCuentaRango {
    TEdit* oEdCodigo = nullptr;
    QPushButton* oBtnCuenta = nullptr;
    QLabel* oNoNombre = nullptr;
    std::string cVacio;  // "<PRIMERA>" or "<ULTIMA>"

    std::string Codigo() const;
    // Leaving the code: empty is accepted; a code of 4 or more characters is
    // widened; an account shows its code and name, anything else the empty
    // name while the typed code stays the bound.
    void Exit();
    // "...": the selector; a choice fills code and name.
    void Selector();
    void Pon(const std::string& codigo, const std::string& nombre);
};
// The row `fila` of `l`: label, code, "..." and name.
CampoCuentaRango campoCuentaRango(QWidget* parent, QGridLayout* l, int fila, const char* etiqueta,
                                  const char* vacio);

// "Nº de página inicial:" (1 to 9999999) in a group "Impresión".
QGroupBox* grupoImpresion(QWidget* parent, QSpinBox*& numPag);
// "Salida": "Previsualización" (chosen), "Impresora directo", "Exportar a
// Excel". Its option 1 is preview (nTipo 2), 2 printer (1), 3 spreadsheet (3).
QGroupBox* grupoSalida(QWidget* parent, TRadioGroup*& salida);
int tipoSalida(const TRadioGroup* salida);

// What every book's dialog hands its report: the first page of its field,
// the spreadsheet variant, the open company and the user's shading.
void opcionesDialogo(OpcionesLibro& o, const TFormPrint& dlg, bool excel);
// A range date of a dialog: the typed one, else the fiscal year's first or last day.
std::int32_t fechaRango(const TDateEdit* edit, bool inicio);

// Two dates followed by the quarter links "1" to "4", which set the dates
// to that quarter of the fiscal year.
QHBoxLayout* fechasConTrimestres(QWidget* parent, TDateEdit*& ini, TDateEdit*& fin);
void rangoTrimestre(TDateEdit* ini, TDateEdit* fin, int trimestre);

// A third party of a range (BUSCATERCERO of the kind: 2 customers, 3
// suppliers): leaving the code shows the party's code and name, or empties
// the name; "..." opens the selector (nothing chosen empties both).
void terceroExit(TEdit* edit, QLabel* nombre, int rango);
void terceroSelector(TEdit* edit, QLabel* nombre, int rango);
// "Clte/Prv inicial:", the code, "..." and the name in blue on row `fila` of `l`.
void campoTercero(QWidget* parent, QGridLayout* l, int fila, TEdit*& edit, QPushButton*& boton, QLabel*& nombre);

// "Criterio de caja" with its one check box (checked).
QGroupBox* grupoCriterioCaja(QWidget* parent, std::string_view texto, QCheckBox*& chk);

// The totals of a list of journal lines: debit and credit, and the
// difference in its colour (black at 0, red below, blue above).
void muestraTotales(const ExtractoModelo::Totales& t, QLabel* debe, QLabel* haber, QLabel* diferencia,
                    const char* picDiferencia = "@E 9,999,999.99");

// "Aceptar" (default) and "Cancelar" at the foot of a dialog.
QWidget* botonesDialogo(QWidget* parent, QPushButton*& ok, QPushButton*& cancel);

// A text in the program's blue (16711680), as the read-only names show.
void azul(QLabel* l);

}  // namespace tallyra
