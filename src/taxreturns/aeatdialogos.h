// What the dialogs of the information returns share: the save dialog that
// asks where a return's file goes (its folder kept in the program settings),
// the "Aceptar" / "Cancelar" row, the open company's report data, and a
// progress bar as the writers see it.
#pragma once

#include <optional>
#include <string>

#include "core/interaction.h"
#include "framework/treport.h"
#include "shell/frmprint.h"

class QGroupBox;
class QHBoxLayout;
class QProgressBar;
class QSpinBox;
class QPushButton;
class QWidget;

namespace tallyra {

class TForm;

// The save dialog "Archivo a exportar" for a file of `extension` ("347"),
// described as `descripcion` in its filter; it starts in the [Aeat]
// "Directorio" folder of the program settings with the company's tax id as
// the name. On OK the folder is stored back and the full path answered;
// "" when the user cancelled.
std::string pideFicheroAeat(QWidget* parent, const std::string& descripcion, const std::string& extension);

// The group "Periodo" with the year (2000 to 3000, the company's fiscal
// year to start); `fila` gets the group's row for what else it holds.
QGroupBox* grupoPeriodoAeat(QWidget* parent, QSpinBox*& anio, QHBoxLayout** fila = nullptr);

// "&Aceptar" (default) and "&Cancelar" at the lower right; both only made
// here, their actions are the dialog's.
QHBoxLayout* botonesAeat(QWidget* parent, QPushButton*& ok, QPushButton*& cancel);

// The user's report shading and printer.
bool pijamaInforme();
std::string impresoraInforme();

// A progress bar driven by an operation of the core (a marquee when its
// maximum is 0); it lets the window paint as it changes.
class BarraProgreso : public Progress {
public:
    explicit BarraProgreso(QProgressBar* bar) : bar_(bar) {}
    void setMaximum(int maximum) override;
    void setValue(int value) override;

private:
    QProgressBar* bar_;
};

}  // namespace tallyra
