#include "masterdata/paginas.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <optional>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/dataset.h"
#include "framework/reportpreview.h"
#include "framework/reportprint.h"
#include "framework/reportxlsx.h"
#include "framework/treport.h"
#include "shell/contashellservices.h"
#include "shell/frmfolder.h"
#include "shell/frmmainmaster.h"

namespace tallyra {

BrowseColumn columnaGrid(const std::string& titulo, const char* campo, int ancho, Qt::Alignment alineacion) {
    BrowseColumn c;
    c.cHeading = titulo;
    c.cField = campo;
    c.nWidth = ancho;
    c.nAlign = alineacion;
    return c;
}

std::unique_ptr<TReport> informeListado(TFormFolder& page, DataSet& ds, const std::string& titulo) {
    std::optional<ReportCompany> empresa;
    if (OSRV && OSRV->HayEmpresaActiva()) empresa = ReportCompany{OSRV->Empresa(), OSRV->Nif(), OSRV->Periodo()};
    bool pijama = page.oFrmMain() && page.oFrmMain()->lReportPijama;
    auto rep = std::make_unique<TReport>(empresa, pijama);
    rep->jobName = titulo;
    rep->addHeader(std::string());  // the company's header
    rep->addTitle(titulo);
    rep->setRows([&ds] { ds.GoTop(); }, [&ds] { ds.Skip(); }, [&ds] { return ds.Eof(); });
    return rep;
}

void muestraListado(TFormFolder& page, DataSet& ds, TReport& rep, int nTipo) {
    if (!ds.IsOpen()) return;
    KeepPosition keep(ds);
    std::string printer = page.oFrmMain() ? page.oFrmMain()->cPrinter : std::string();
    switch (nTipo) {
        case 1: printReport(rep, printer); break;
        case 2: previewReport(rep, printer, &page); break;
        default: excelReport(rep); break;
    }
}

void estableceDefecto(TFormFolder& page, const DataSet& ds, const std::string& pregunta) {
    if (SOLOLECTURA()) return;
    if (!interaction().yesNo(pregunta + "\r\n\r\n" + ansi(u8"¿Desea continuar?"), "")) return;
    if (page.oFrmMain() && page.oFrmMain()->SetDefault(&ds))
        interaction().info("Proceso realizado correctamente", "");
    else
        interaction().warning(ansi(u8"Error en grabación de los datos"), "");
}

FieldLeave::FieldLeave(QWidget* field, QWidget* except, std::function<void()> check)
    : QObject(field), field_(field), except_(except), check_(std::move(check)) {
    field->installEventFilter(this);
}

bool FieldLeave::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::FocusOut && !running_) {
        auto reason = static_cast<QFocusEvent*>(event)->reason();
        QWidget* next = QApplication::focusWidget();
        // A message box or a menu taking the focus, the window going, or
        // "Cancelar": the field is not being left.
        bool leaving = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && next &&
                       next != except_ && next->window() == field_->window() && field_->isEnabled();
        if (leaving) {
            running_ = true;
            check_();
            running_ = false;
        }
    }
    return QObject::eventFilter(watched, event);
}

QPushButton* botonCancelar(QWidget* dialog) {
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("&Cancelar")) return b;
    return nullptr;
}

void refocus(QWidget* field) {
    QPointer<QWidget> f(field);
    QTimer::singleShot(0, field, [f] {
        if (f) f->setFocus(Qt::OtherFocusReason);
    });
}

}  // namespace tallyra
