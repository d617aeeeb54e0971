/*
 * Builds the Qt pieces the return dialogs share and bridges the writers' Progress to a
 * QProgressBar. The save-dialog helper reads and stores its folder through ProgramSettings. The
 * year and report helpers read the open company and main form, when there are any.
 */
#include "taxreturns/aeatdialogos.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>

#include <filesystem>

#include "core/text.h"
#include "framework/dialogs.h"
#include "framework/qtext.h"
#include "shell/contashellservices.h"
#include "shell/frmmainmaster.h"
#include "shell/settings.h"

namespace tallyra {

// With descripcion "Modelo 347" and extension "347", the filter is "Modelo 347 (*.347)|*.347" and
// the suggested file is "<folder>/<nif>.347". Without an open company the name is ".347". The
// folder is stored only when a file was chosen.
std::string pideFicheroAeat(QWidget* parent, const std::string& descripcion, const std::string& extension) {
    ProgramSettings settings;
    FileDialogOptions o;
    o.cTitle = "Archivo a exportar";
    o.cFilter = descripcion + " (*." + extension + ")|*." + extension;
    o.cDefExt = extension;
    o.cFolder = settings.aeatDirectorio();
    std::string nif = OSRV ? OSRV->Nif() : std::string();
    o.cFileName = pathToAnsi(ansiToPath(o.cFolder) / ansiToPath(nif + "." + extension));
    std::string fichero = GetSaveFileName(o, parent);
    if (!fichero.empty()) settings.setAeatDirectorio(pathToAnsi(ansiToPath(fichero).parent_path()));
    return fichero;
}

QGroupBox* grupoPeriodoAeat(QWidget* parent, QSpinBox*& anio, QHBoxLayout** fila) {
    auto* grupo = new QGroupBox(QStringLiteral("Periodo"), parent);
    auto* p = new QHBoxLayout(grupo);
    anio = new QSpinBox(grupo);
    anio->setRange(2000, 3000);
    // The company's year is clamped to the spin box's own range, and 2000 is used when there is no
    // company.
    anio->setValue(OSRV ? std::clamp(OSRV->Periodo(), 2000, 3000) : 2000);
    auto* etiqueta = new QLabel(toQString(ansi(u8"Año:")), grupo);
    etiqueta->setBuddy(anio);
    p->addWidget(etiqueta);
    p->addWidget(anio);
    if (fila) *fila = p;
    return grupo;
}

// The buttons are parented to `parent` but the row is not. The caller must add the row to a layout
// to own and show it.
QHBoxLayout* botonesAeat(QWidget* parent, QPushButton*& ok, QPushButton*& cancel) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    ok = new QPushButton(QStringLiteral("&Aceptar"), parent);
    ok->setDefault(true);
    ok->setAutoDefault(true);
    cancel = new QPushButton(QStringLiteral("&Cancelar"), parent);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

// Without a main form, there is no shading and the printer is "".
bool pijamaInforme() { return mainForm() && mainForm()->lReportPijama; }

std::string impresoraInforme() { return mainForm() ? mainForm()->cPrinter : std::string(); }

// A range of 0 to 0 makes a QProgressBar show a busy indicator. The repaint lets the bar update
// during a long synchronous write.
void BarraProgreso::setMaximum(int maximum) {
    bar_->setRange(0, maximum);
    interaction().repaint();
}

void BarraProgreso::setValue(int value) {
    bar_->setValue(value);
    interaction().repaint();
}

}  // namespace tallyra
