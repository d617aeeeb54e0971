#include "masterdata/paginas.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <optional>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/controls.h"
#include "framework/dataset.h"
#include "framework/qtext.h"
#include "framework/reportpreview.h"
#include "framework/reportprint.h"
#include "framework/reportxlsx.h"
#include "framework/treport.h"
#include "shell/contashellservices.h"
#include "shell/frmfolder.h"
#include "shell/frminput.h"
#include "shell/frmmainmaster.h"

namespace tallyra {

void abreConsulta(TFormFolder& page, DataSet& ds, const char* sql, const char* tabla) {
    page.oRSMain = &ds;
    if (DataConnection* c = page.oFrmMain() ? page.oFrmMain()->oDSEmp() : nullptr) {
        ds.OpenQuery(*c, sql);
        ds.SetUpdateTable(*c, tabla, {"Codigo"});
    }
}

void borraFila(DataSet& ds, const std::string& pregunta) {
    if (!interaction().yesNo(pregunta, "")) return;
    if (!ds.Delete()) {
        interaction().warning(ansi(u8"Error de grabación:") + "\r\n\r\n" + ds.LastError(), "");
        ds.ClearError();
    }
}

CamposCuenta formularioCuenta(TFormInput& dlg, const char* picture) {
    auto* v = new QVBoxLayout(&dlg);
    auto* g = new QGridLayout;
    CamposCuenta c{new TEdit(&dlg, "Codigo"), new TEdit(&dlg, "Nombre"), new TComboBox(&dlg, "Tipo")};
    c.codigo->SetPicture(picture);
    c.codigo->setFixedWidth(c.codigo->fontMetrics().horizontalAdvance(QString(c.codigo->maxLength() + 1, QLatin1Char('9'))) + 16);
    c.nombre->SetMaxLen(60);
    c.nombre->setMinimumWidth(380);
    c.tipo->SetItems({"Debe", "Haber"});
    c.tipo->SetValues({Value::text("D"), Value::text("H")});
    g->addWidget(new QLabel(toQString(ansi(u8"Código:")), &dlg), 0, 0);
    g->addWidget(c.codigo, 0, 1, Qt::AlignLeft);
    g->addWidget(new QLabel(QStringLiteral("Nombre:"), &dlg), 1, 0);
    g->addWidget(c.nombre, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Tipo:"), &dlg), 2, 0);
    g->addWidget(c.tipo, 2, 1, Qt::AlignLeft);
    v->addLayout(g);
    v->addWidget(dlg.AddOkCancelButtons());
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

void TFldMaestro::Listado(int nTipo) {
    if (!oRSMain || !oRSMain->IsOpen()) return;
    KeepPosition keep(*oRSMain);
    std::unique_ptr<TReport> rep = Informe();
    std::string printer = oFrmMain() ? oFrmMain()->cPrinter : std::string();
    switch (nTipo) {
        case 1: printReport(*rep, printer); break;
        case 2: previewReport(*rep, printer, this); break;
        default: excelReport(*rep); break;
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
