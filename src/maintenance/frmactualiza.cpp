/*
 * Builds the upgrade wizard as four stacked pages and drives them from the two buttons. Each
 * page's work is delegated to the Actualizacion it owns. The logic reports back through OnEstado
 * (status text) and OnEmpresa (a finished row). The wizard turns those reports into label text,
 * row icons and the progress bar. Its aEmpresas list feeds the company list, the work list and the
 * bar's range. cerrar and ACTUALIZA turn the outcome into the dialog's result.
 */
#include "maintenance/frmactualiza.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/text.h"
#include "framework/progressbar.h"
#include "framework/qtext.h"
#include "services/contaservicios.h"
#include "shell/frmmainmaster.h"
#include "shell/icons.h"

namespace tallyra {

namespace {

// Qt text from a UTF-8 literal, passed through the program's ansi text and then toQString, the
// same path every other program string takes.
QString q(std::u8string_view s) { return toQString(ansi(s)); }

// The data folder is HTML-escaped before it replaces %1, so a folder name with '&' or '<' shows as
// written instead of as markup.
QString notaImportante(const QString& datos) {
    return q(u8"<p>Esta versión de Tallyra necesita que <b>todas las bases de datos de empresa</b> se actualicen a "
             u8"la nueva versión antes de poder utilizarla.</p>"
             u8"<p>El asistente le mostrará las empresas que se pueden actualizar. Si alguna de ellas no pudiera "
             u8"actualizarse, la base de datos general no se actualizará, para que todas sigan siendo coherentes "
             u8"con ella.</p>"
             u8"<p>Si desea conservar alguna empresa en la versión anterior, mantenga dos carpetas: una con la "
             u8"versión anterior y esas empresas, y otra con la nueva versión.</p>"
             u8"<p>Cada empresa es un único fichero con la extensión <b>'.db'</b> en la carpeta "
             u8"<b>%1</b>, y puede moverse o copiarse libremente.</p>"
             u8"<p>Si aborta la actualización, deberá volver a instalar la versión anterior para seguir "
             u8"trabajando con sus empresas actuales.</p>")
        .arg(datos.toHtmlEscaped());
}

QString informeFinal(const QString& respaldo) {
    return q(u8"<p><b>¡Enhorabuena!</b> La actualización de sus bases de datos ha terminado con éxito.</p>"
             u8"<p>Antes del proceso se hizo una copia de seguridad de las bases de datos en la carpeta "
             u8"<b>%1</b>. Le aconsejamos guardar esos ficheros en otro lugar.</p>"
             u8"<p>Se han restaurado todas las asignaciones de tablas por defecto para empresas nuevas: si las "
             u8"tenía, elija una empresa modelo y vuelva a establecer sus tablas como tablas por defecto.</p>"
             u8"<p>Gracias por utilizar Tallyra.</p>")
        .arg(respaldo.toHtmlEscaped());
}

// Estado 1 gets the program's "config" icon and 2 gets the apply mark. Every other value, 0
// included, gets the critical icon.
QIcon imagenEstado(int estado) {
    QStyle* s = QApplication::style();
    switch (estado) {
        case 1: return programIcon("config");
        case 2: return s->standardIcon(QStyle::SP_DialogApplyButton);
        default: return s->standardIcon(QStyle::SP_MessageBoxCritical);
    }
}

// The rows are flat, so no root decoration. Column 0 takes the spare width; the other columns are
// sized to their contents after filling.
QTreeWidget* lista(QWidget* parent, const QStringList& columnas) {
    auto* t = new QTreeWidget(parent);
    t->setRootIsDecorated(false);
    t->setHeaderLabels(columnas);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->header()->setStretchLastSection(false);
    t->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    return t;
}

// Links are not followed, so clicking one cannot replace the note's text.
QWidget* nota(QWidget* parent, const QString& titulo, const QString& html) {
    auto* g = new QGroupBox(titulo, parent);
    auto* v = new QVBoxLayout(g);
    auto* texto = new QTextBrowser(g);
    texto->setHtml(html);
    texto->setOpenLinks(false);
    v->addWidget(texto);
    return g;
}

}  // namespace

// act_ must be built before the three references bind to its members. That is why it is declared
// first in the class. With no owner, the main window parents the wizard.
TFrmActualiza::TFrmActualiza(TContaServicios& srv, QWidget* owner)
    : TForm(owner ? owner : mainForm()),
      act_(std::make_unique<Actualizacion>(srv)),
      srv_(srv),
      nEmpresas(act_->nEmpresas),
      cError(act_->cError),
      lWorking(act_->lWorking) {
    // A process dialog: its fields are what the upgrade runs with.
    lWatchAll = false;
    SetCaption(ansi(u8"Actualización de Tallyra"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    OnClose = [this](TForm&) { return cerrar(); };
}

TFrmActualiza::~TFrmActualiza() = default;

// Pages are added in order 0 to 3. Pagina, muestra and the button switches depend on these
// indices.
void TFrmActualiza::CreateForm() {
    auto* v = new QVBoxLayout(this);
    oPaginas = new QStackedWidget(this);
    v->addWidget(oPaginas, 1);

    // 1. The note.
    const std::string datos = srv_.cDataDir();
    oPaginas->addWidget(nota(oPaginas, QStringLiteral("Nota importante"), notaImportante(toQString(datos))));

    // 2. The companies that need the upgrade.
    auto* p2 = new QWidget(oPaginas);
    auto* v2 = new QVBoxLayout(p2);
    v2->addWidget(new QLabel(q(u8"Empresas susceptibles de actualización:"), p2));
    oLista = lista(p2, {QStringLiteral("Nombre del fichero"), QStringLiteral("Estado")});
    v2->addWidget(oLista, 1);
    auto* g2 = new QGroupBox(QStringLiteral("Informe de estado"), p2);
    auto* gv2 = new QVBoxLayout(g2);
    oEstado = new QLabel(g2);
    oEstado->setWordWrap(true);
    gv2->addWidget(oEstado);
    v2->addWidget(g2);
    oPaginas->addWidget(p2);

    // 3. The upgrade.
    auto* p3 = new QWidget(oPaginas);
    auto* v3 = new QVBoxLayout(p3);
    v3->addWidget(new QLabel(q(u8"Empresas susceptibles de actualización:"), p3));
    oTrabajo = lista(p3, {QStringLiteral("Fichero"), QStringLiteral("Nombre"), QStringLiteral("Fecha"),
                          QStringLiteral("Estado")});
    v3->addWidget(oTrabajo, 1);
    auto* g3 = new QGroupBox(QStringLiteral("Informe de estado"), p3);
    auto* gv3 = new QVBoxLayout(g3);
    oProceso = new QLabel(QStringLiteral("Procesando ..."), g3);
    oProceso->setWordWrap(true);
    oBarra = new TProgressBar(g3);
    gv3->addWidget(oProceso);
    gv3->addWidget(oBarra);
    v3->addWidget(g3);
    oPaginas->addWidget(p3);

    // 4. The report.
    oPaginas->addWidget(nota(oPaginas, QStringLiteral("Informe del proceso"),
                             informeFinal(toQString(carpetaRespaldo(datos, act_->dia)))));

    v->addLayout(wizardButtons(
        this, oBtnAnterior, oBtnSiguiente, [this] { BtnAnteriorClick(); }, [this] { BtnSiguienteClick(); }));

    // The work runs inside the button handlers without returning to the event loop. So the label
    // is repainted at once; page 1 (the check) uses its status label and any other page uses the
    // process label.
    act_->OnEstado = [this](const std::string& texto) {
        QLabel* l = Pagina() == 1 ? oEstado : oProceso;
        l->setText(toQString(texto));
        l->repaint();
    };
    // Row n finished sets the bar to n + 1. For example, with 3 companies, finishing row 2 fills
    // the bar to 3 of 3.
    act_->OnEmpresa = [this](std::size_t fila) {
        marca(fila);
        oBarra->setValue(static_cast<int>(fila) + 1);
    };
    resize(620, 440);
    muestra(0);
}

// Before CreateForm there is no stack, so page 0 is reported.
int TFrmActualiza::Pagina() const { return oPaginas ? oPaginas->currentIndex() : 0; }

// tercera_ is only ever set, never cleared. Going back from page 2 still leaves it true for
// cerrar.
void TFrmActualiza::muestra(int pagina) {
    oPaginas->setCurrentIndex(pagina);
    if (pagina >= 2) tercera_ = true;
}

// Only the file name is shown, and every company listed gets the apply mark.
void TFrmActualiza::llenaLista() {
    oLista->clear();
    for (const EmpresaActualizable& e : act_->aEmpresas) {
        auto* it = new QTreeWidgetItem(oLista, {toQString(pathToAnsi(ansiToPath(e.fichero).filename())), QString()});
        it->setIcon(1, QApplication::style()->standardIcon(QStyle::SP_DialogApplyButton));
    }
    oLista->resizeColumnToContents(1);
}

// Each row's icon is set from its current estado as it is added. Columns 1 to 3 are then fitted,
// and column 0 stretches.
void TFrmActualiza::llenaTrabajo() {
    oTrabajo->clear();
    for (std::size_t i = 0; i < act_->aEmpresas.size(); ++i) {
        const EmpresaActualizable& e = act_->aEmpresas[i];
        new QTreeWidgetItem(oTrabajo, {toQString(pathToAnsi(ansiToPath(e.fichero).filename())),
                                       toQString(e.nombre), toQString(e.fecha), QString()});
        marca(i);
    }
    for (int c = 1; c < 4; ++c) oTrabajo->resizeColumnToContents(c);
}

// A row with no item in the tree gets no icon, and in that case aEmpresas is not read.
void TFrmActualiza::marca(std::size_t fila) {
    if (QTreeWidgetItem* it = oTrabajo->topLevelItem(static_cast<int>(fila)))
        it->setIcon(3, imagenEstado(act_->aEmpresas[fila].estado));
    oTrabajo->repaint();
}

// On page 0 the button reads "Abortar" and cancels the wizard. Going back to page 0 restores that
// label. Page 3 has no way back.
void TFrmActualiza::BtnAnteriorClick() {
    switch (Pagina()) {
        case 0: End(kResultCancel); break;
        case 1:
            muestra(0);
            oBtnAnterior->setText(QStringLiteral("Abortar"));
            oBtnSiguiente->setEnabled(true);
            break;
        case 2:
            muestra(1);
            oBtnSiguiente->setEnabled(true);
            break;
        default: break;
    }
}

void TFrmActualiza::BtnSiguienteClick() {
    switch (Pagina()) {
        // Siguiente stays disabled through the check and comes back only if ControlEmpresas
        // succeeds. The list is emptied first so stale rows do not show beside the check's status
        // messages.
        case 0: {
            muestra(1);
            oBtnAnterior->setText(QStringLiteral("Anterior"));
            oBtnSiguiente->setEnabled(false);
            oLista->clear();
            bool ok = act_->ControlEmpresas();
            llenaLista();
            oBtnSiguiente->setEnabled(ok);
            break;
        }
        // Both buttons are disabled while the upgrade runs. With no companies only the general
        // database is upgraded, and on success the wizard goes straight to the report with
        // "Salir".
        case 1: {
            muestra(2);
            oBtnAnterior->setEnabled(false);
            oBtnSiguiente->setEnabled(false);
            llenaTrabajo();
            oBarra->setMaximum(static_cast<int>(act_->aEmpresas.size()));
            oBarra->setValue(0);
            if (act_->aEmpresas.empty()) {
                if (act_->ActualizaGeneral()) {
                    muestra(3);
                    oBtnSiguiente->setText(QStringLiteral("Salir"));
                    oBtnSiguiente->setEnabled(true);
                } else {
                    // On failure only Anterior comes back, which leads to page 1 (the case 2
                    // branch above).
                    oBtnAnterior->setEnabled(true);
                }
            } else if (act_->ActualizaEmpresas()) {
                // A successful upgrade stays on page 2 so its row icons can be read; Siguiente
                // then opens the report.
                oBtnSiguiente->setEnabled(true);
            } else {
                oBtnAnterior->setEnabled(true);
            }
            break;
        }
        case 2:
            muestra(3);
            oBtnAnterior->setEnabled(false);
            oBtnSiguiente->setText(QStringLiteral("Salir"));
            break;
        // Page 3's "Salir".
        default: End(kResultOk); break;
    }
}

// Returning false refuses the close. nModalResult 0 means no button chose a result. Closing from
// the report after an error-free run gives OK; closing from the note gives Cancel.
bool TFrmActualiza::cerrar() {
    // Never in the middle of an upgrade.
    if (act_->lWorking) return false;
    // Closed otherwise than by its buttons: OK once the upgrade ran without errors.
    if (nModalResult == 0) nModalResult = tercera_ && act_->cError.empty() ? kResultOk : kResultCancel;
    return true;
}

// The incoming message becomes the logic's starting error text. On failure the message gets back
// whatever cError holds at the end; on success it is left as it was.
bool ACTUALIZA(TContaServicios& srv, std::string& mensaje) {
    TFrmActualiza asistente(srv, mainForm());
    asistente.cError = mensaje;
    if (asistente.ShowModal() == kResultOk) return true;
    mensaje = asistente.cError;
    return false;
}

}  // namespace tallyra
