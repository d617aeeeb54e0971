/*
 * A three-page upgrade wizard for the server database: a note, a status label with a progress bar,
 * and a result report, stacked in a QStackedWidget and driven by two buttons. The constructor
 * creates the ActualizacionServidor that does the work. CreateForm connects its OnEstado and
 * OnProgreso callbacks to the label and the bar. Siguiente on the first page runs Ejecuta
 * synchronously and fills the result page from lExito, cAvisos or cError. Closing is refused while
 * the logic's lWorking flag is set. ACTUALIZAMARIADB shows the wizard modally and reports its
 * outcome.
 */
#include "server/frmactualizamariadb.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "core/text.h"
#include "framework/progressbar.h"
#include "framework/qtext.h"
#include "server/mariadbactualiza.h"
#include "server/mariadbcontaservicios.h"
#include "shell/frmmainmaster.h"

namespace tallyra {

namespace {

// Passes the UTF-8 literal through ansi and then toQString, so accented texts reach Qt the same
// way as the rest of the program's strings.
QString q(std::u8string_view s) { return toQString(ansi(s)); }

// Wraps a page in a titled group box. The box and its layout become children of parent, so the
// stack owns them.
QWidget* grupo(QWidget* parent, const QString& titulo, QWidget* dentro) {
    auto* g = new QGroupBox(titulo, parent);
    auto* v = new QVBoxLayout(g);
    v->addWidget(dentro);
    return g;
}

}  // namespace

TFrmActualizaMariaDB::TFrmActualizaMariaDB(TMariaDbContaServicios& srv, QWidget* owner)
    : TForm(owner ? owner : mainForm()), act_(std::make_unique<ActualizacionServidor>(srv)) {
    // A process dialog: its fields are what the upgrade runs with.
    lWatchAll = false;
    SetCaption(ansi(u8"Actualización de Tallyra"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Returning false from cerrar vetoes the close, which keeps the window open while the upgrade
    // is running.
    OnClose = [this](TForm&) { return cerrar(); };
}

TFrmActualizaMariaDB::~TFrmActualizaMariaDB() = default;

void TFrmActualizaMariaDB::CreateForm() {
    auto* v = new QVBoxLayout(this);
    oPaginas = new QStackedWidget(this);
    v->addWidget(oPaginas, 1);

    // 1. What is about to happen.
    auto* nota = new QTextBrowser(oPaginas);
    nota->setOpenLinks(false);
    nota->setHtml(q(u8"<p>Esta versión de Tallyra necesita que la <b>base de datos del servidor</b> se actualice a "
                    u8"la nueva versión antes de poder utilizarla.</p>"
                    u8"<p>El asistente aplicará en el servidor, por orden, los pasos de actualización que trae la "
                    u8"nueva plantilla <b>Defecto.db</b> de la carpeta de datos. Todas las empresas del servidor "
                    u8"se actualizan a la vez.</p>"
                    u8"<p>Haga antes una <b>copia de seguridad</b> de la base de datos del servidor y asegúrese de "
                    u8"que nadie más trabaja con ella mientras dure el proceso.</p>"
                    u8"<p>Si aborta ahora, la base de datos del servidor queda como está.</p>"));
    oPaginas->addWidget(grupo(oPaginas, QStringLiteral("Nota importante"), nota));

    // 2. The upgrade.
    auto* p2 = new QWidget(oPaginas);
    auto* v2 = new QVBoxLayout(p2);
    oEstado = new QLabel(QStringLiteral("Procesando ..."), p2);
    oEstado->setWordWrap(true);
    oBarra = new TProgressBar(p2);
    v2->addWidget(oEstado);
    v2->addWidget(oBarra);
    v2->addStretch(1);
    oPaginas->addWidget(grupo(oPaginas, QStringLiteral("Informe de estado"), p2));

    // 3. The result.
    oResultado = new QTextBrowser(oPaginas);
    oResultado->setOpenLinks(false);
    oPaginas->addWidget(grupo(oPaginas, QStringLiteral("Informe del proceso"), oResultado));

    v->addLayout(wizardButtons(
        this, oBtnAnterior, oBtnSiguiente, [this] { BtnAnteriorClick(); }, [this] { BtnSiguienteClick(); }));

    // The upgrade runs on the GUI thread, so repaint draws the new text at once instead of waiting
    // for the event loop.
    act_->OnEstado = [this](const std::string& texto) {
        oEstado->setText(toQString(texto));
        oEstado->repaint();
    };
    // The maximum is set on every call because the logic gives the total together with each step
    // done.
    act_->OnProgreso = [this](int hechos, int total) {
        oBarra->setMaximum(total);
        oBarra->setValue(hechos);
    };
    resize(560, 380);
    // Setting the first page here also sets the first button texts: Abortar and Siguiente.
    muestra(0);
}

// Returns 0 before CreateForm has built the stack.
int TFrmActualizaMariaDB::Pagina() const { return oPaginas ? oPaginas->currentIndex() : 0; }

void TFrmActualizaMariaDB::muestra(int pagina) {
    oPaginas->setCurrentIndex(pagina);
    oBtnAnterior->setText(pagina == 0 ? QStringLiteral("Abortar") : QStringLiteral("Anterior"));
    oBtnSiguiente->setText(pagina == 2 ? QStringLiteral("Finalizar") : QStringLiteral("Siguiente"));
}

void TFrmActualizaMariaDB::BtnAnteriorClick() {
    if (act_->lWorking) return;
    // On the note page, Anterior reads "Abortar" and ends the dialog without touching the server.
    if (Pagina() == 0) {
        End(kResultCancel);
        return;
    }
    muestra(Pagina() - 1);
    // The upgrade runs once: back on its page only its state is shown.
    oBtnSiguiente->setEnabled(true);
}

void TFrmActualizaMariaDB::BtnSiguienteClick() {
    switch (Pagina()) {
        case 0: {
            muestra(1);
            // The upgrade is not run again after a run that succeeded or left an error text.
            // Coming back to the note and pressing Siguiente only shows the state page.
            if (lExito || !act_->cError.empty()) break;
            // Both buttons stay disabled for the whole run, and BtnAnteriorClick also ignores
            // clicks while lWorking is set.
            oBtnAnterior->setEnabled(false);
            oBtnSiguiente->setEnabled(false);
            oBarra->setValue(0);
            lExito = act_->Ejecuta();
            // The report goes on the third page while the second stays visible. The warnings and
            // the error are HTML-escaped because they carry database names and messages.
            oResultado->setHtml(
                lExito ? q(u8"<p><b>¡Enhorabuena!</b> El proceso de actualización se ha realizado con éxito y su base "
                           u8"de datos se ha actualizado a la nueva versión de Tallyra.</p>"
                           u8"<p>Gracias por confiar en Tallyra.</p>") +
                             (act_->cAvisos.empty()
                                  ? QString()
                                  : q(u8"<p><b>Revise:</b></p><pre>") + toQString(act_->cAvisos).toHtmlEscaped() +
                                        QStringLiteral("</pre>"))
                       : q(u8"<p><b>¡Error en la actualización!</b>.  El proceso de actualización no se ha "
                           u8"realizado con éxito y su base de datos no se ha actualizado correctamente a la nueva "
                           u8"versión.</p><p>Consulte con su distribuidor.</p><p>") +
                             toQString(act_->cError).toHtmlEscaped() + QStringLiteral("</p>"));
            oBtnAnterior->setEnabled(true);
            oBtnSiguiente->setEnabled(true);
            break;
        }
        case 1: muestra(2); break;
        // Finalizar gives kResultOk only when the upgrade succeeded, so ACTUALIZAMARIADB can tell
        // the two outcomes apart.
        default: End(lExito ? kResultOk : kResultCancel); break;
    }
}

bool TFrmActualizaMariaDB::cerrar() {
    if (act_->lWorking) return false;
    // A close from the window frame sets no result of its own, so one is taken from lExito. An
    // explicit End result is kept.
    if (nModalResult == 0) nModalResult = lExito ? kResultOk : kResultCancel;
    return true;
}

// If the dialog is cancelled before anything runs, cError is still empty and `error` becomes an
// empty string.
bool ACTUALIZAMARIADB(TMariaDbContaServicios& srv, std::string& error) {
    TFrmActualizaMariaDB asistente(srv, mainForm());
    if (asistente.ShowModal() == kResultOk) return true;
    error = asistente.logica().cError;
    return false;
}

}  // namespace tallyra
