/*
 * Builds and runs the data verification dialog: six step rows, each an image label beside its
 * text, a checkbox to force rebuilding the balances, and the "Iniciar" and "Errores" buttons.
 * "Iniciar" creates a Reparacion on the company data source and the open period and runs its six
 * checks in order, marking each step as running and then as found or nothing found. While the
 * checks run, lWorking makes OnClose refuse to close the dialog. Once they are done, the same
 * button reads "Salir" and ends the dialog, and "Errores" appears only when the repair log has
 * text.
 */
#include "maintenance/frmrepara.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <functional>

#include "core/error.h"
#include "core/interaction.h"
#include "core/text.h"
#include "framework/dialogs.h"
#include "framework/qtext.h"
#include "maintenance/repara.h"
#include "services/contaservicios.h"
#include "shell/contashellservices.h"
#include "shell/frmmainmaster.h"
#include "shell/icons.h"

namespace tallyra {

namespace {
const char8_t* const kTextosPasos[] = {
    u8"Control de apuntes contables huerfanos",        u8"Control de diarios incompletos",
    u8"Control de saldos en cuentas de agrupación",     u8"Control de existencia de terceros",
    u8"Control de las reglas entre tablas",             u8"Indexación y compactación de la base de datos"};
}

// Without an owner the dialog hangs from the main form.
TFrmRepara::TFrmRepara(QWidget* owner) : TForm(owner ? owner : mainForm()) {
    // A process dialog: its fields are what the process runs with.
    lWatchAll = false;
    SetCaption(ansi(u8"Verificación y reparación de datos"));
    nHelpId = kHelpId;
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Never in the middle of the checks.
    OnClose = [this](TForm&) { return !lWorking; };
}

TFrmRepara::~TFrmRepara() = default;

// Empty until a run has created the Reparacion.
std::string TFrmRepara::cErrorLog() const { return rep_ ? rep_->cErrorLog : std::string(); }

void TFrmRepara::CreateForm() {
    auto* v = new QVBoxLayout(this);
    auto* pasos = new QGridLayout;
    pasos->setColumnMinimumWidth(0, 28);
    pasos->setHorizontalSpacing(10);
    // Each step takes one grid row, with its image in column 0 (at least 28 wide) and its text in
    // column 1. Every step starts with no image.
    for (std::size_t i = 0; i < kPasos; ++i) {
        oImagen[i] = new QLabel(this);
        oImagen[i]->setFixedSize(24, 24);
        oPaso[i] = new QLabel(toQString(ansi(kTextosPasos[i])), this);
        pasos->addWidget(oImagen[i], static_cast<int>(i), 0);
        pasos->addWidget(oPaso[i], static_cast<int>(i), 1);
        estado(static_cast<int>(i), Estado::Oculto);
    }
    v->addLayout(pasos);
    v->addSpacing(8);
    oForzar = new QCheckBox(toQString(ansi(u8"Forzar regeneración de saldos")), this);
    v->addWidget(oForzar);
    v->addStretch(1);
    auto* botones = new QHBoxLayout;
    botones->addStretch(1);
    oBtnErrores = new QPushButton(QStringLiteral("Errores"), this);
    oBtnErrores->setAutoDefault(false);
    oBtnErrores->hide();
    oBtnIniciar = new QPushButton(QStringLiteral("Iniciar"), this);
    oBtnIniciar->setDefault(true);
    botones->addWidget(oBtnErrores);
    botones->addWidget(oBtnIniciar);
    v->addLayout(botones);
    connect(oBtnIniciar, &QPushButton::clicked, this, [this] { BtnIniciarClick(); });
    connect(oBtnErrores, &QPushButton::clicked, this, [this] { BtnErroresClick(); });
    setMinimumWidth(420);
}

// Keeps the state for EstadoPaso and shows its image. Oculto clears the label and returns early,
// so it skips the repaint.
void TFrmRepara::estado(int paso, Estado e) {
    estados_[static_cast<std::size_t>(paso)] = e;
    QLabel* l = oImagen[static_cast<std::size_t>(paso)];
    QStyle* s = QApplication::style();
    switch (e) {
        case Estado::Oculto: l->clear(); return;
        case Estado::Trabajando: l->setPixmap(programIcon("config").pixmap(22, 22)); break;
        case Estado::Correcto: l->setPixmap(s->standardIcon(QStyle::SP_DialogApplyButton).pixmap(22, 22)); break;
        case Estado::Aviso: l->setPixmap(s->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(22, 22)); break;
    }
    // Repaints at once, because the checks run on the GUI thread and the image has to show before
    // the next check blocks it.
    l->repaint();
}

void TFrmRepara::BtnIniciarClick() {
    // A second click after the run only closes the dialog with OK.
    if (terminado_) {
        End(kResultOk);
        return;
    }
    // Without a company data source the click does nothing and the dialog stays as it was.
    TMyDataSource* ds = OSRV ? OSRV->GetDSEmpresa() : nullptr;
    if (!ds) return;
    oForzar->hide();
    oBtnIniciar->setEnabled(false);
    lWorking = true;
    rep_ = std::make_unique<Reparacion>(*ds, OSRV->Periodo());
    const bool forzar = oForzar->isChecked();
    // The order of these calls matches kTextosPasos, so step i runs check i. forzar is captured by
    // reference, which holds because the array lives only in this block.
    const std::function<bool()> pasos[] = {
        [this] { return rep_->ApuntesHuerfanos(); },     [this] { return rep_->DiariosIncompletos(); },
        [&] { return rep_->SaldosCuentas(forzar); },     [this] { return rep_->Terceros(); },
        [this] { return rep_->ReglasLibros(); },         [this] { return rep_->Compacta(); },
    };
    {
        WaitCursor espera;
        for (int i = 0; i < static_cast<int>(kPasos); ++i) {
            // Events are processed before and after the step is marked, so the running image shows
            // while the check works.
            interaction().processEvents();
            estado(i, Estado::Trabajando);
            interaction().processEvents();
            // A true result means the check found something. When a check throws, this value stays
            // true, so that step shows Aviso.
            bool hallado = true;
            try {
                hallado = pasos[i]();
            } catch (const RuntimeError& e) {
                // A check that cannot be made is told in the log as well.
                rep_->cErrorLog += errorSummary(e.info()) + "\r\n";
                ds->ClearErrors();
            }
            // For example, a step whose check returns false shows the applied image, and one
            // returning true shows the information image.
            estado(i, hallado ? Estado::Aviso : Estado::Correcto);
        }
    }
    lWorking = false;
    terminado_ = true;
    // "Errores" is shown only when the checks wrote something to the log.
    oBtnErrores->setVisible(!rep_->cErrorLog.empty());
    oBtnIniciar->setText(QStringLiteral("Salir"));
    oBtnIniciar->setEnabled(true);
}

void TFrmRepara::BtnErroresClick() {
    if (!rep_ || !OSRV) return;
    // The log file's path is taken from the data directory. The file is rewritten on each click
    // before it is opened.
    const std::string ruta = rutaReparaLog(OSRV->cDataDir());
    if (!rep_->GrabaLog(ruta)) {
        interaction().stop("No se pudo escribir el fichero " + ruta, "");
        return;
    }
    OpenWithDesktop(ruta);
}

}  // namespace tallyra
