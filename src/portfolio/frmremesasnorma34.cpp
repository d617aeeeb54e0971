/*
 * Builds and runs the transfer-file dialog. It has a date group with the generation date and the
 * charge-detail box, a file group whose read-only field is filled only through the save dialog,
 * and OK and Cancel buttons. OK stays disabled until SetFichero receives a non-empty path.
 * BtnOkClick closes with kResultOk only after the date passes its checks. The caller reads
 * Fichero, Fecha and Detalle afterwards, and Fecha falls back to the proposed date when the field
 * is blank or unreadable.
 */
#include "portfolio/frmremesasnorma34.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/controls.h"
#include "framework/dialogs.h"
#include "framework/qtext.h"
#include "portfolio/controlescartera.h"
#include "services/sqlconditions.h"
#include "shell/frmmainmaster.h"

namespace tallyra {

TFrmRemesasNorma34::TFrmRemesasNorma34(QWidget* owner) : TForm(owner ? owner : mainForm()) {
    // A process dialog: its fields are what the file is written with.
    lWatchAll = false;
    SetCaption(ansi(u8"Exportación de remesa por transferencia a fichero"));
    // The same help id as kHelpRemesas, the one the remittances page uses.
    nHelpId = 2050;
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
}

void TFrmRemesasNorma34::CreateForm() {
    auto* v = new QVBoxLayout(this);

    auto* detalle = new QGroupBox(toQString(ansi(u8"Detalle de la operación")), this);
    auto* g = new QGridLayout(detalle);
    oDatFecha = new TDateEdit(detalle);
    // Starts at cartera::fechaPropuesta(), the same date Fecha() falls back to. An untouched field
    // and a blank or unreadable one therefore give the caller the same date.
    oDatFecha->SetDate(cartera::fechaPropuesta());
    auto* etiqueta = new QLabel(toQString(ansi(u8"Fecha de generación:")), detalle);
    etiqueta->setBuddy(oDatFecha);
    g->addWidget(etiqueta, 0, 0);
    g->addWidget(oDatFecha, 0, 1);
    oChkDetalle = new QCheckBox(QStringLiteral("Detalle en el cargo"), detalle);
    g->addWidget(oChkDetalle, 1, 0, 1, 2);
    g->setColumnStretch(2, 1);
    v->addWidget(detalle);

    auto* fichero = new QGroupBox(QStringLiteral("Fichero"), this);
    auto* f = new QHBoxLayout(fichero);
    oEdiFile = new QLineEdit(fichero);
    // Read-only, so the path can only arrive through BtnFileClick or SetFichero, and SetFichero
    // also keeps the OK button's enabled state in step with it.
    oEdiFile->setReadOnly(true);
    oEdiFile->setMinimumWidth(360);
    oBtnFile = new QToolButton(fichero);
    oBtnFile->setText(QStringLiteral("..."));
    oBtnFile->setToolTip(QStringLiteral("Elegir el fichero"));
    f->addWidget(oEdiFile, 1);
    f->addWidget(oBtnFile);
    v->addWidget(fichero);

    auto* botones = new QHBoxLayout;
    botones->addStretch(1);
    oBtnOk = new QPushButton(QStringLiteral("&Aceptar"), this);
    oBtnOk->setDefault(true);
    oBtnOk->setEnabled(false);  // until a file is chosen
    oBtnCancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    botones->addWidget(oBtnOk);
    botones->addWidget(oBtnCancel);
    v->addLayout(botones);

    connect(oBtnFile, &QToolButton::clicked, this, [this] { BtnFileClick(); });
    connect(oBtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(oBtnCancel, &QPushButton::clicked, this, [this] { End(kResultCancel); });
}

void TFrmRemesasNorma34::BtnFileClick() {
    FileDialogOptions o;
    o.cTitle = ansi(u8"Exportación de remesa a formato AEB");
    o.cFilter = "Modelos exportados AEB (*.txt)|*.txt";
    o.cDefExt = "txt";
    o.cFolder = pathFromQString(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    // The proposed name joins the desktop folder with "Remesa <nRemesa>.txt" as paths. nRemesa
    // must therefore be set before the button is pressed; left at 0, the name offered is "Remesa
    // 0.txt".
    o.cFileName = pathToAnsi(ansiToPath(o.cFolder) / ansiToPath("Remesa " + std::to_string(nRemesa) + ".txt"));
    std::string elegido = GetSaveFileName(o, this);
    // A cancelled save dialog gives an empty string, which leaves the previous file and the button
    // state untouched.
    if (!elegido.empty()) SetFichero(elegido);
}

void TFrmRemesasNorma34::BtnOkClick() {
    // A guard for calls made without a file, since the button itself is disabled in that case.
    if (Fichero().empty()) return;
    std::optional<std::int32_t> fecha = oDatFecha->GetDate();
    // GetDate gives nothing for text that is not a date, and the edit's own message is shown. A
    // blank field gives kEmptyDay, and the generic message is shown instead.
    if (!fecha || *fecha == kEmptyDay) {
        interaction().warning(fecha ? std::string("Fecha incorrecta") : oDatFecha->InvalidMessage(), "");
        oDatFecha->setFocus();
        return;
    }
    // When fechaEnRango refuses the date, the dialog simply stays open.
    if (!cartera::fechaEnRango(oDatFecha)) return;
    End(kResultOk);
}

std::string TFrmRemesasNorma34::Fichero() const { return oEdiFile ? fromQString(oEdiFile->text()) : std::string(); }

void TFrmRemesasNorma34::SetFichero(const std::string& fichero) {
    // EnsureCreated comes first so that oEdiFile and oBtnOk exist even when a file is set before
    // the dialog is shown.
    EnsureCreated();
    oEdiFile->setText(toQString(fichero));
    oBtnOk->setEnabled(!fichero.empty());
}

std::int32_t TFrmRemesasNorma34::Fecha() const {
    std::optional<std::int32_t> f = oDatFecha ? oDatFecha->GetDate() : std::nullopt;
    return f && *f != kEmptyDay ? *f : cartera::fechaPropuesta();
}

// False when the form was never created, as well as when the box is unticked.
bool TFrmRemesasNorma34::Detalle() const { return oChkDetalle && oChkDetalle->isChecked(); }

}  // namespace tallyra
