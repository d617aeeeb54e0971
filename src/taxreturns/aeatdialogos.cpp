#include "taxreturns/aeatdialogos.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>

#include <filesystem>

#include "core/text.h"
#include "framework/dialogs.h"
#include "shell/contashellservices.h"
#include "shell/frmmainmaster.h"
#include "shell/settings.h"

namespace tallyra {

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

std::optional<ReportCompany> empresaInforme() {
    if (!OSRV || !OSRV->HayEmpresaActiva()) return std::nullopt;
    return ReportCompany{OSRV->Empresa(), OSRV->Nif(), OSRV->Periodo()};
}

bool pijamaInforme() { return mainForm() && mainForm()->lReportPijama; }

std::string impresoraInforme() { return mainForm() ? mainForm()->cPrinter : std::string(); }

void BarraProgreso::setMaximum(int maximum) {
    bar_->setRange(0, maximum);
    interaction().repaint();
}

void BarraProgreso::setValue(int value) {
    bar_->setValue(value);
    interaction().repaint();
}

}  // namespace tallyra
