/*
 * Builds and drives the backups dialog: one group for an FTP server (server, user, password,
 * folder) and one for a local folder, each with its own save and restore buttons, above a progress
 * bar. The constructor creates the CopiasSeguridad logic only when OSRV is set. CreateForm then
 * loads the stored settings into the fields and gives the logic the bar, a callback that locks
 * both groups while it works, and one that closes the main window's tabs. Each button copies the
 * fields into the logic through valida, runs that group's check and then the operation. Success
 * ends the dialog with kResultOk.
 */
#include "maintenance/frmcopiasseg.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/dialogs.h"
#include "framework/progressbar.h"
#include "framework/qtext.h"
#include "maintenance/copias.h"
#include "masterdata/ftpempresa.h"
#include "shell/contashellservices.h"
#include "shell/frmmainmaster.h"
#include "shell/tabsfolder.h"

namespace tallyra {

namespace {
// Used as the dialog's caption and as the title of every message box it shows.
const char* const kTitulo = "Copias de seguridad";
const char* const kSincronizacion = "https://www.dropbox.com";
}  // namespace

// Without an owner the main form is the parent. cs_ stays null when OSRV is null: valida then
// refuses every button, cerrar lets the window close, and CreateForm leaves the fields empty.
TFrmCopiasSeg::TFrmCopiasSeg(QWidget* owner) : TForm(owner ? owner : mainForm()) {
    // A process dialog: its fields are what the copies run with.
    lWatchAll = false;
    SetCaption(kTitulo);
    nHelpId = kHelpId;
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    if (OSRV) cs_ = std::make_unique<CopiasSeguridad>(*OSRV);
    // OnClose returns cerrar's answer, and false keeps the window open.
    OnClose = [this](TForm&) { return cerrar(); };
}

TFrmCopiasSeg::~TFrmCopiasSeg() = default;

void TFrmCopiasSeg::CreateForm() {
    auto* v = new QVBoxLayout(this);

    oGbFTP = new QGroupBox(toQString(ansi(u8"Vía remota por conexión FTP")), this);
    auto* gf = new QVBoxLayout(oGbFTP);
    auto* campos = new QFormLayout;
    oServidor = new QLineEdit(oGbFTP);
    oUsuario = new QLineEdit(oGbFTP);
    oClave = new QLineEdit(oGbFTP);
    oClave->setEchoMode(QLineEdit::Password);
    // Caps the typed password at kMaxClaveFTP characters.
    oClave->setMaxLength(kMaxClaveFTP);
    oCarpeta = new QLineEdit(oGbFTP);
    campos->addRow(QStringLiteral("Servidor:"), oServidor);
    campos->addRow(QStringLiteral("Usuario:"), oUsuario);
    campos->addRow(QStringLiteral("Clave:"), oClave);
    campos->addRow(QStringLiteral("Carpeta:"), oCarpeta);
    gf->addLayout(campos);
    auto* bf = new QHBoxLayout;
    bf->addStretch(1);
    oBtnFtpSalvar = new QPushButton(QStringLiteral("Salvar"), oGbFTP);
    oBtnFtpRestaurar = new QPushButton(QStringLiteral("Restaurar"), oGbFTP);
    bf->addWidget(oBtnFtpSalvar);
    bf->addWidget(oBtnFtpRestaurar);
    gf->addLayout(bf);
    v->addWidget(oGbFTP);

    oGbLocal = new QGroupBox(toQString(ansi(u8"Vía local ")), this);
    auto* gl = new QVBoxLayout(oGbLocal);
    auto* carpeta = new QHBoxLayout;
    carpeta->addWidget(new QLabel(QStringLiteral("Carpeta:"), oGbLocal));
    oCarpetaLocal = new QLineEdit(oGbLocal);
    oBtnCarpeta = new QPushButton(QStringLiteral("..."), oGbLocal);
    // Enter in the local folder field must not open the folder browser.
    oBtnCarpeta->setAutoDefault(false);
    oBtnCarpeta->setFixedWidth(32);
    carpeta->addWidget(oCarpetaLocal, 1);
    carpeta->addWidget(oBtnCarpeta);
    gl->addLayout(carpeta);
    auto* bl = new QHBoxLayout;
    bl->addStretch(1);
    oBtnLocalSalvar = new QPushButton(QStringLiteral("Salvar"), oGbLocal);
    oBtnLocalRestaurar = new QPushButton(QStringLiteral("Restaurar"), oGbLocal);
    bl->addWidget(oBtnLocalSalvar);
    bl->addWidget(oBtnLocalRestaurar);
    gl->addLayout(bl);
    oConsejo = new QLabel(
        toQString(ansi(u8"Utilice siempre carpetas que no se encuentren en el mismo disco duro donde se encuentre "
                       u8"Tallyra y a ser posible en otro ordenador dentro de su red local, a no ser que utilice "
                       u8"herramientas como DropBox para sincronizar carpetas locales con carpetas en la nube.")),
        oGbLocal);
    oConsejo->setWordWrap(true);
    gl->addWidget(oConsejo);
    oEnlace = new QLabel(QStringLiteral("<a href=\"%1\">www.dropbox.com</a>").arg(QLatin1String(kSincronizacion)),
                         oGbLocal);
    oEnlace->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The link opens kSincronizacion itself, not the href handed to the slot, so the label's
    // target and the opened page come from one constant.
    connect(oEnlace, &QLabel::linkActivated, this, [](const QString&) { OpenWithDesktop(kSincronizacion); });
    gl->addWidget(oEnlace);
    v->addWidget(oGbLocal);

    oBarra = new TProgressBar(this);
    v->addWidget(oBarra);

    // Enter in a field moves on; no copy starts by it.
    for (QPushButton* b : {oBtnFtpSalvar, oBtnFtpRestaurar, oBtnLocalSalvar, oBtnLocalRestaurar})
        b->setAutoDefault(false);
    connect(oBtnFtpSalvar, &QPushButton::clicked, this, [this] { FtpSalvar(); });
    connect(oBtnFtpRestaurar, &QPushButton::clicked, this, [this] { FtpRestaurar(); });
    connect(oBtnLocalSalvar, &QPushButton::clicked, this, [this] { LocalSalvar(); });
    connect(oBtnLocalRestaurar, &QPushButton::clicked, this, [this] { LocalRestaurar(); });
    connect(oBtnCarpeta, &QPushButton::clicked, this, [this] { ElegirCarpeta(); });

    // The fields are filled only from what Carga read; with no logic they stay empty.
    if (cs_) {
        cs_->Carga();
        oServidor->setText(toQString(cs_->cServidor));
        oUsuario->setText(toQString(cs_->cUsuario));
        oClave->setText(toQString(cs_->cClave));
        oCarpeta->setText(toQString(cs_->cCarpeta));
        oCarpetaLocal->setText(toQString(cs_->cCarpetaLocal));
        // The logic moves oBarra itself during a copy, so the bar sits outside both groups and
        // stays enabled.
        cs_->barra = oBarra;
        // With true, both groups are disabled so no field can change and no second copy can start
        // mid-copy. With false, they are enabled again.
        cs_->OnTrabajando = [this](bool trabajando) {
            oGbFTP->setEnabled(!trabajando);
            oGbLocal->setEnabled(!trabajando);
        };
        // The company closes for the copy: its pages go first.
        cs_->CierraPaginas = [] {
            // With no main form there is nothing to close. Otherwise the result is true only when
            // the folder is gone or holds no tab, so a tab that refuses to close makes the copy
            // wait.
            TFrmMainMaster* m = mainForm();
            if (!m) return true;
            m->CloseTabs();
            return !m->oFolder || m->oFolder->count() == 0;
        };
    }
    setMinimumWidth(460);
}

// All five fields are written, whichever group was pressed. ftp only picks ValidFTP or ValidLocal.
bool TFrmCopiasSeg::valida(bool ftp) {
    if (!cs_) return false;
    cs_->cServidor = fromQString(oServidor->text());
    cs_->cUsuario = fromQString(oUsuario->text());
    cs_->cClave = fromQString(oClave->text());
    cs_->cCarpeta = fromQString(oCarpeta->text());
    cs_->cCarpetaLocal = fromQString(oCarpetaLocal->text());
    std::optional<CopiasSeguridad::Rechazo> no = ftp ? cs_->ValidFTP() : cs_->ValidLocal();
    // What the checks made of the fields (a folder with its "/").
    oCarpeta->setText(toQString(cs_->cCarpeta));
    if (!no) return true;
    interaction().stop(no->mensaje, kTitulo);
    using C = CopiasSeguridad::Rechazo::Campo;
    QLineEdit* campo = nullptr;
    // A refusal of field Ninguno leaves campo null, so the focus does not move.
    switch (no->campo) {
        case C::Servidor: campo = oServidor; break;
        case C::Usuario: campo = oUsuario; break;
        case C::Clave: campo = oClave; break;
        case C::Carpeta: campo = oCarpeta; break;
        case C::CarpetaLocal: campo = oCarpetaLocal; break;
        case C::Ninguno: break;
    }
    if (campo) campo->setFocus();
    return false;
}

void TFrmCopiasSeg::FtpSalvar() {
    // && short-circuits, so a refused field skips SalvarFTP. A failed save keeps the dialog open
    // for another try.
    if (valida(true) && cs_->SalvarFTP()) End(kResultOk);
}

void TFrmCopiasSeg::FtpRestaurar() {
    // The question comes before the check, so a "no" stops here even when the fields would have
    // been refused.
    if (!interaction().yesNo(ansi(u8"¿Esta seguro que desea restaurar la copia de seguridad?"), kTitulo)) return;
    if (valida(true) && cs_->RestaurarFTP()) End(kResultOk);
}

void TFrmCopiasSeg::LocalSalvar() {
    if (valida(false) && cs_->SalvarLocal()) End(kResultOk);
}

void TFrmCopiasSeg::LocalRestaurar() {
    if (!interaction().yesNo(ansi(u8"¿Esta seguro que desea restaurar la copia de seguridad?"), kTitulo)) return;
    if (valida(false) && cs_->RestaurarLocal()) End(kResultOk);
}

void TFrmCopiasSeg::ElegirCarpeta() {
    std::string elegida = BrowseForFolder(ansi(u8"Establezca la carpeta para copias de seguridad:"),
                                          fromQString(oCarpetaLocal->text()), this);
    // An empty result means the browse was cancelled, and the field keeps its text.
    if (!elegida.empty()) oCarpetaLocal->setText(toQString(elegida));
}

bool TFrmCopiasSeg::cerrar() {
    // With no logic, or no copy running, the window may close.
    if (!cs_ || !cs_->lWorking) return true;
    // The copy stops at its next block; the window stays until it has.
    if (interaction().yesNo(ansi(u8"¿Desea cancelar la operación?"), kTitulo)) cs_->lStop = true;
    // False even after a "yes": lStop only asks the copy to stop, and the window can close on a
    // later try once lWorking is false.
    return false;
}

}  // namespace tallyra
