/*
 * Holds the helpers that the master-data pages and dialogs share: opening a page's query, building
 * fields and the account form, list reports, deleting a row, setting defaults, and field focus
 * handling. An account field combines three parts: mascaraCuenta's validator, a "..." button that
 * runs the account selector, and a FieldLeave check that widens a short code with cuentaTecleada.
 * FieldLeave and refocus share the refocusPendientes counter. While a refocus is queued, no focus
 * loss counts as the user leaving a field. Without a main window or a company connection, most
 * helpers do nothing or end in a warning.
 */
#include "masterdata/paginas.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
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
#include "masterdata/busquedas.h"
#include "services/cuentas.h"
#include "shell/contashellservices.h"
#include "shell/frmfolder.h"
#include "shell/frminput.h"
#include "shell/frmmainmaster.h"

namespace tallyra {

// The data set becomes the page's main data set even without a company connection. In that case it
// stays unopened, and Listado later returns without a report.
void abreConsulta(TFormFolder& page, DataSet& ds, const char* sql, const char* tabla, const char* clave) {
    page.oRSMain = &ds;
    if (DataConnection* c = page.oFrmMain() ? page.oFrmMain()->oDSEmp() : nullptr) {
        ds.OpenQuery(*c, sql);
        ds.SetUpdateTable(*c, tabla, {clave});
    }
}

QLabel* etiqueta(QWidget* parent, std::u8string_view texto) { return new QLabel(toQString(ansi(texto)), parent); }

// A non-empty picture takes precedence, and largo is then ignored.
TEdit* campo(QWidget* parent, const char* nombre, int largo, std::string_view picture) {
    auto* e = new TEdit(parent, nombre);
    if (!picture.empty())
        e->SetPicture(picture);
    else
        e->SetMaxLen(largo);
    return e;
}

void anchoCampo(QWidget* campo, int caracteres) {
    // The width of caracteres + 1 'W' characters plus 8 pixels. For 10 characters, eleven Ws are
    // measured.
    campo->setFixedWidth(campo->fontMetrics().horizontalAdvance(QString(caracteres + 1, QLatin1Char('W'))) + 8);
}

namespace {
class SeleccionAlEntrar : public QObject {
public:
    // The filter is parented to the field, so it is deleted along with it.
    explicit SeleccionAlEntrar(QLineEdit* e) : QObject(e) { e->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) {
            QPointer<QLineEdit> e(static_cast<QLineEdit*>(watched));
            // Selection is deferred until control returns to the event loop, after the focus event
            // has been handled. The QPointer skips it if the field is gone by then.
            QTimer::singleShot(0, e, [e] {
                if (e) e->selectAll();
            });
        }
        return QObject::eventFilter(watched, event);
    }
};
}  // namespace

// Owned by the field, its parent, so nothing here needs to delete it.
void seleccionaAlEntrar(QLineEdit* campo) { new SeleccionAlEntrar(campo); }

QPushButton* botonPuntos(QWidget* parent) {
    auto* b = new QPushButton(QStringLiteral("..."), parent);
    // Not auto-default, so pressing Enter in a dialog does not trigger it.
    b->setAutoDefault(false);
    // Four dots' width plus 16 pixels, whatever the font.
    b->setFixedWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
    return b;
}

void eligeCuenta(TEdit* cuenta, int rango) {
    std::string codigo = cuenta->GetText(), nombre;
    double saldo = 0;
    // A forced lookup on rango, starting from the field's current text. If the lookup returns
    // false, the field is left untouched.
    if (!BUSCACUENTA(codigo, nombre, saldo, true, rango)) return;
    cuenta->SetText(codigo);
    // Writes the chosen code to the bound field straight away, then returns the focus to it.
    cuenta->StoreToField();
    cuenta->setFocus();
}

void mascaraCuenta(TEdit* cuenta) {
    cuenta->SetPicture({});
    // The picture is cleared first, so only the 10-character limit and the validator govern input.
    cuenta->SetMaxLen(10);
    // Digits, optionally followed by one dot and more digits. "430.1" and "4300000001" pass; a
    // second dot or a letter does not.
    static const QRegularExpression kCodigo(QStringLiteral("[0-9]*(\\.[0-9]*)?"));
    cuenta->setValidator(new QRegularExpressionValidator(kCodigo, cuenta));
}

void campoCuenta(TEdit* cuenta, QPushButton* boton, QWidget* cancelar, int rango) {
    mascaraCuenta(cuenta);
    // Eleven 9s plus 16 pixels, enough room for a full ten-digit code.
    cuenta->setFixedWidth(cuenta->fontMetrics().horizontalAdvance(QStringLiteral("99999999999")) + 16);
    QObject::connect(boton, &QPushButton::clicked, cuenta, [cuenta, rango] { eligeCuenta(cuenta, rango); });
    new FieldLeave(cuenta, cancelar, [cuenta] {
        // A short code is widened as every account field does.
        std::string t = cuenta->GetText();
        // A field that is empty or all spaces stays as it is and is not widened.
        if (t.find_first_not_of(' ') == std::string::npos) return;
        std::string ancho = cuentaTecleada(t, /*seBusca=*/false);
        // Writes back only when widening changed the text.
        if (ancho != t) {
            cuenta->SetText(ancho);
            cuenta->StoreToField();
        }
    });
}

void borraFila(DataSet& ds, const std::string& pregunta) {
    // Nothing is deleted when the user answers no.
    if (!interaction().yesNo(pregunta, "")) return;
    if (!ds.Delete()) {
        interaction().warning(ansi(u8"Error de grabación:") + "\r\n\r\n" + ds.LastError(), "");
        // The error is cleared after it is shown, so a later LastError does not repeat it.
        ds.ClearError();
    }
}

CamposCuenta formularioCuenta(TFormInput& dlg, const char* picture) {
    auto* v = new QVBoxLayout(&dlg);
    auto* g = new QGridLayout;
    CamposCuenta c{new TEdit(&dlg, "Codigo"), new TEdit(&dlg, "Nombre"), new TComboBox(&dlg, "Tipo")};
    c.codigo->SetPicture(picture);
    // Wide enough for the picture's maximum length plus one more 9, plus 16 pixels.
    c.codigo->setFixedWidth(c.codigo->fontMetrics().horizontalAdvance(QString(c.codigo->maxLength() + 1, QLatin1Char('9'))) + 16);
    c.nombre->SetMaxLen(60);
    c.nombre->setMinimumWidth(380);
    c.tipo->SetItems({"Debe", "Haber"});
    // The values run parallel to the items: "Debe" stores "D" and "Haber" stores "H".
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
    // Without an active company, the report gets no company data for its header.
    if (OSRV && OSRV->HayEmpresaActiva()) empresa = ReportCompany{OSRV->Empresa(), OSRV->Nif(), OSRV->Periodo()};
    bool pijama = page.oFrmMain() && page.oFrmMain()->lReportPijama;
    auto rep = std::make_unique<TReport>(empresa, pijama);
    rep->jobName = titulo;
    rep->addHeader(std::string());  // the company's header
    rep->addTitle(titulo);
    // The report walks ds from GoTop to Eof with Skip. ds is captured by reference, so it must
    // outlive the report.
    rep->setRows([&ds] { ds.GoTop(); }, [&ds] { ds.Skip(); }, [&ds] { return ds.Eof(); });
    return rep;
}

void TFldMaestro::Listado(int nTipo) {
    if (!oRSMain || !oRSMain->IsOpen()) return;
    // The data set is held across the report, whose row walk moves it.
    KeepPosition keep(*oRSMain);
    std::unique_ptr<TReport> rep = Informe();
    std::string printer = oFrmMain() ? oFrmMain()->cPrinter : std::string();
    switch (nTipo) {
        case 1: printReport(*rep, printer); break;
        case 2: previewReport(*rep, printer, this); break;
        // Any nTipo other than 1 or 2 exports, so both 3 and unknown values go to the spreadsheet.
        default: excelReport(*rep); break;
    }
}

void estableceDefecto(TFormFolder& page, const DataSet& ds, const std::string& pregunta) {
    // Delegates with the data set's table name. An empty name ends in the warning.
    estableceDefecto(page, ds.TableName(), pregunta);
}

void estableceDefecto(TFormFolder& page, const std::string& tabla, const std::string& pregunta) {
    // In read-only mode nothing is asked and nothing is written.
    if (SOLOLECTURA()) return;
    if (!interaction().yesNo(pregunta + "\r\n\r\n" + ansi(u8"¿Desea continuar?"), "")) return;
    // Every row of the company's table, read again: the grid may show only
    // some of them (a search, a filter) or hold a row being edited.
    DataSet filas(tabla);
    DataConnection* c = page.oFrmMain() ? page.oFrmMain()->oDSEmp() : nullptr;
    // Any failure ends in the same warning: no main window or connection, no table name, the table
    // not opening, or SetDefault refusing. A null connection short-circuits before oFrmMain() is
    // dereferenced.
    if (c && !tabla.empty() && filas.OpenTable(*c, tabla) && page.oFrmMain()->SetDefault(&filas))
        interaction().info("Proceso realizado correctamente", "");
    else
        interaction().warning(ansi(u8"Error en grabación de los datos"), "");
}

namespace {
// Focus moves back to fields that refused to be left: none of those moves is
// the user leaving a field (two empty required fields would otherwise send
// the focus to and fro).
int refocusPendientes = 0;
}  // namespace

// Parented to the field, so the filter is deleted along with it.
FieldLeave::FieldLeave(QWidget* field, QWidget* except, std::function<void()> check)
    : QObject(field), field_(field), except_(except), check_(std::move(check)) {
    field->installEventFilter(this);
}

bool FieldLeave::eventFilter(QObject* watched, QEvent* event) {
    // running_ stops a check that moves the focus itself from starting again. A non-zero
    // refocusPendientes ignores focus losses caused by a queued refocus.
    if (watched == field_ && event->type() == QEvent::FocusOut && !running_ && refocusPendientes == 0) {
        auto reason = static_cast<QFocusEvent*>(event)->reason();
        QWidget* next = QApplication::focusWidget();
        // A message box or a menu taking the focus, the window going, or
        // "Cancelar": the field is not being left.
        bool leaving = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && next &&
                       next != except_ && next->window() == field_->window() && field_->isEnabled();
        // For example, Tab to the next field of the same enabled dialog runs the check. A click on
        // Cancelar, or a message box taking the focus, does not.
        if (leaving) {
            running_ = true;
            check_();
            running_ = false;
        }
    }
    return QObject::eventFilter(watched, event);
}

QPushButton* botonCancelar(QWidget* dialog) {
    // Matched by caption among all child buttons; the first match wins.
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("&Cancelar")) return b;
    return nullptr;
}

void refocus(QWidget* field) {
    QPointer<QWidget> f(field);
    // The count stays raised until after setFocus runs inside the timer. That way the focus loss
    // it causes in the other field is ignored by every FieldLeave.
    ++refocusPendientes;
    // On the application, so that the count comes down even when the field goes first.
    QTimer::singleShot(0, qApp, [f] {
        if (f) f->setFocus(Qt::OtherFocusReason);
        --refocusPendientes;
    });
}

}  // namespace tallyra
