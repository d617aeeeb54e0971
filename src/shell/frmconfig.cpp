/*
 * Builds the settings dialog from the main window's current values and writes them back only when
 * accepted. CreateForm makes a General tab with the scale slider, its value label and automatic
 * switch, the printer list and the shading and refresh switches, plus a disabled server tab whose
 * fields are bound to nothing; it then loads the main window's values and registers the five
 * controls with WatchChanges. Aceptar copies them into the main window's fields, tells the user a
 * restart is needed for scaling and ends with kResultOk. Cancelar ends with kResultCancel and
 * leaves the main window untouched.
 */
#include "shell/frmconfig.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/qtext.h"
#include "framework/reportprint.h"
#include "shell/frmmainmaster.h"

namespace tallyra {

// With no owner given the main form becomes the parent; help id 1050, and the minimize and
// maximize buttons are removed.
TFrmConfig::TFrmConfig(QWidget* owner) : TForm(owner ? owner : mainForm()) {
    SetCaption(std::string("Configuraci\xF3n ") + fromQString(QApplication::applicationName()));
    nHelpId = 1050;
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
}

void TFrmConfig::CreateForm() {
    TFrmMainMaster* main = mainForm();
    auto* v = new QVBoxLayout(this);
    oFolder = new QTabWidget(this);
    v->addWidget(oFolder);

    auto* general = new QWidget(oFolder);
    auto* gv = new QVBoxLayout(general);
    auto* scale = new QGroupBox(QStringLiteral("Escalado de formularios"), general);
    auto* sv = new QVBoxLayout(scale);
    auto* sh = new QHBoxLayout;
    sv->addLayout(sh);
    oSlider = new QSlider(Qt::Horizontal, scale);
    // Scales from 75 to 150 in steps of 5; the label beside it shows the value as, for example,
    // "120 %".
    oSlider->setRange(75, 150);
    oSlider->setSingleStep(5);
    oSlider->setPageStep(5);
    oSlider->setTickInterval(5);
    oSlider->setTickPosition(QSlider::TicksBelow);
    oLblEscala = new QLabel(scale);
    oLblEscala->setStyleSheet(QStringLiteral("QLabel { color: blue; font-weight: bold; }"));
    oLblEscala->setMinimumWidth(50);
    oChkAuto = new QCheckBox(toQString(ansi(u8"Automático")), scale);
    sh->addWidget(oSlider, 1);
    sh->addWidget(oLblEscala);
    sh->addWidget(oChkAuto);
    oLblMinimo = new QLabel(toQString(ansi(u8"Por debajo de 100 % el programa se muestra al 100 %: a menor "
                                           u8"tamaño parte de las ventanas no se dibujaría.")),
                            scale);
    oLblMinimo->setWordWrap(true);
    sv->addWidget(oLblMinimo);
    // The note shows only for a manual scale below 100: 90 with Automático off shows it, while 90
    // with it on, or 100, hides it. Both handlers capture this lambda by copy, and it is called
    // once more after the values are loaded.
    auto minimo = [this] { oLblMinimo->setVisible(!oChkAuto->isChecked() && oSlider->value() < 100); };
    connect(oSlider, &QSlider::valueChanged, this, [this, minimo](int value) {
        oLblEscala->setText(QStringLiteral("%1 %").arg(value));
        minimo();
    });
    connect(oChkAuto, &QCheckBox::toggled, this, [this, minimo](bool on) {
        // Automatic scaling disables the slider but keeps its value, which is still saved on
        // accept.
        oSlider->setEnabled(!on);
        minimo();
    });
    gv->addWidget(scale);

    auto* print = new QGroupBox(toQString(ansi(u8"Impresión")), general);
    auto* pf = new QFormLayout(print);
    oCbxPrinter = new QComboBox(print);
    // The installed printers come first, in the main window's order, and the PDF entry is always
    // added last; with no main window the list holds only that entry, so index 0 always exists.
    if (main)
        for (const std::string& p : main->printers()) oCbxPrinter->addItem(toQString(p));
    oCbxPrinter->addItem(toQString(kPdfPrinter));
    pf->addRow(QStringLiteral("Impresora por defecto:"), oCbxPrinter);
    oChkPijama = new QCheckBox(QStringLiteral("Imprimir todos los informes simulando papel pijama"), print);
    pf->addRow(oChkPijama);
    gv->addWidget(print);

    auto* other = new QGroupBox(QStringLiteral("Otras opciones"), general);
    auto* ov = new QVBoxLayout(other);
    oChkRefresh = new QCheckBox(
        toQString(ansi(u8"Actualizar datos de la rejilla automáticamente en cambio de pestaña")), other);
    ov->addWidget(oChkRefresh);
    gv->addWidget(other);
    gv->addStretch(1);
    oFolder->addTab(general, QStringLiteral("General"));

    // The server variant's connection; the local program does not use it.
    auto* server = new QWidget(oFolder);
    auto* sf = new QFormLayout(server);
    sf->addRow(QStringLiteral("Servidor:"), new QLineEdit(server));
    auto* db = new QLineEdit(QStringLiteral("Tallyra"), server);
    sf->addRow(QStringLiteral("Base de datos:"), db);
    auto* port = new QSpinBox(server);
    port->setRange(0, 99999);
    port->setValue(3306);
    sf->addRow(QStringLiteral("Puerto:"), port);
    auto* user = new QLineEdit(server);
    user->setEchoMode(QLineEdit::Password);
    sf->addRow(QStringLiteral("Usuario:"), user);
    auto* pass = new QLineEdit(server);
    pass->setEchoMode(QLineEdit::Password);
    sf->addRow(toQString(ansi(u8"Contraseña:")), pass);
    sf->addRow(new QPushButton(toQString(ansi(u8"Probar conexión")), server));
    oFolder->addTab(server, QStringLiteral("Servidor de base de datos"));
    // Index 1 is the server tab added just above; its tab stays visible but cannot be selected.
    oFolder->setTabEnabled(1, false);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("Aceptar"), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    row->addWidget(ok);
    row->addWidget(cancel);
    v->addLayout(row);
    connect(ok, &QPushButton::clicked, this, [this] { Aceptar(); });
    connect(cancel, &QPushButton::clicked, this, [this] { End(kResultCancel); });

    // The main window's current values.
    int percent = main ? static_cast<int>(main->nAutoScale) : 100;
    oSlider->setValue(percent);
    // setValue emits valueChanged only on a change, so a stored 75, already the slider's value
    // after setRange, would leave the label empty; the text is set here from value(), which also
    // shows an out-of-range 200 clamped to 150.
    oLblEscala->setText(QStringLiteral("%1 %").arg(oSlider->value()));
    oChkAuto->setChecked(main && main->lAutoScale);
    // Checking an already unchecked box emits no toggled signal, so the slider's enabled state and
    // the note are set directly here.
    oSlider->setEnabled(!oChkAuto->isChecked());
    minimo();
    // A printer that is not installed is not offered: the first of the list
    // (the PDF file when there is no printer) stands in, as at start-up.
    int at = main ? oCbxPrinter->findText(toQString(main->cPrinter)) : -1;
    // A stored printer that is no longer listed gives findText -1, and the first entry is
    // selected.
    oCbxPrinter->setCurrentIndex(at >= 0 ? at : 0);
    oChkPijama->setChecked(main && main->lReportPijama);
    oChkRefresh->setChecked(main && main->lAutoRefresh);
    oFolder->setCurrentIndex(0);
    // The options go to the main window only on "Aceptar".
    for (QWidget* w : std::initializer_list<QWidget*>{oSlider, oChkAuto, oCbxPrinter, oChkPijama, oChkRefresh})
        WatchChanges(w);
}

void TFrmConfig::Aceptar() {
    if (TFrmMainMaster* main = mainForm()) {
        main->nAutoScale = oSlider->value();
        main->lAutoScale = oChkAuto->isChecked();
        // A printer that is not installed gives way to the first one.
        main->cPrinter = choosePrinter(fromQString(oCbxPrinter->currentText()), main->printers());
        main->lReportPijama = oChkPijama->isChecked();
        main->lAutoRefresh = oChkRefresh->isChecked();
    }
    // The restart notice appears on every accept, whether or not the scaling changed, before the
    // dialog ends.
    interaction().info(
        ansi(u8"Deberá salir y volver a entrar al programa para que los cambios de 'Auto escalado' surtan efecto"),
        "");
    End(kResultOk);
}

}  // namespace tallyra
