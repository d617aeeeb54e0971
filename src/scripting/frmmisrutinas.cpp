// The engine's headers come before Qt's, whose "slots" keyword is a macro.
#include "scripting/rutinas.h"
#include "scripting/scrconta.h"
#include "scripting/frmmisrutinas.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/qtext.h"

namespace tallyra::scripting {

// Builds a help topic from the routines of contaClass() once, when the form is created. The topic
// is shown read-only in a fixed-width pane without wrapping, and the person can copy it to the
// clipboard or close the form.
TFrmMisRutinas::TFrmMisRutinas(QWidget* owner) : TForm(owner) {
    // A list to choose from keeps nothing.
    lWatchAll = false;
    SetCaption("Mis rutinas privadas");
    nHelpId = 6010;
    resize(720, 520);
}

void TFrmMisRutinas::CreateForm() {
    // The topic is built once here and kept in cTema, so the pane and the clipboard hold the same
    // text.
    cTema = temaAyuda(rutinasDe(contaClass()));
    auto* v = new QVBoxLayout(this);
    oTexto = new QPlainTextEdit(this);
    oTexto->setReadOnly(true);
    oTexto->setLineWrapMode(QPlainTextEdit::NoWrap);
    oTexto->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    oTexto->setPlainText(toQString(cTema));
    v->addWidget(oTexto, 1);
    auto* h = new QHBoxLayout;
    h->addStretch(1);
    oBtnGenera = new QPushButton(QStringLiteral("Copiar al portapapeles"), this);
    oBtnGenera->setDefault(true);
    auto* cerrar = new QPushButton(QStringLiteral("Cerrar"), this);
    h->addWidget(oBtnGenera);
    h->addWidget(cerrar);
    v->addLayout(h);
    connect(oBtnGenera, &QPushButton::clicked, this, [this] { Genera(); });
    connect(cerrar, &QPushButton::clicked, this, [this] { End(kResultCancel); });
}

void TFrmMisRutinas::Genera() {
    QGuiApplication::clipboard()->setText(toQString(cTema));
    // The dialog is ended with kResultOk before the notice, so the message only comes once the
    // copy is done and the result is set.
    End(kResultOk);
    interaction().info("Texto enviado al portapapeles", "");
}

}  // namespace tallyra::scripting
