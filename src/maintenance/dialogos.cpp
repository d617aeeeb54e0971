/*
 * Builds the parts that maintenance dialogs share: a titled group box around one control, a
 * wrapped plain-text note in a group titled "Nota importante", and a button row in which Ayuda
 * opens the main window's help at the form's nHelpId and Cancelar ends the form with
 * kResultCancel. Aceptar is made the default button but is not connected here.
 */
#include "maintenance/dialogos.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/text.h"
#include "framework/qtext.h"
#include "shell/contashellservices.h"
#include "shell/frmmainmaster.h"

namespace tallyra {

namespace dialogos {

QGroupBox* grupo(QWidget* owner, QVBoxLayout* v, const std::string& titulo, QWidget* control) {
    auto* g = new QGroupBox(toQString(titulo), owner);
    auto* l = new QHBoxLayout(g);
    l->addWidget(control);
    v->addWidget(g);
    return g;
}

QLabel* nota(QWidget* owner, QVBoxLayout* v, const std::string& texto) {
    QString t = toQString(texto);
    // Lines ending in "\r\n" become "\n" before trimming, so each gives one break in the label.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    auto* l = new QLabel(t.trimmed());
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    // A wrapped text gets its height from a known width: the dialog keeps
    // the size its contents need.
    l->setFixedWidth(460);
    v->setSizeConstraint(QLayout::SetFixedSize);
    grupo(owner, v, "Nota importante", l);
    return l;
}

QHBoxLayout* botones(TForm* form, QPushButton*& ayuda, QPushButton*& aceptar, QPushButton*& cancelar) {
    auto* row = new QHBoxLayout;
    ayuda = new QPushButton(QStringLiteral("A&yuda"), form);
    // Ayuda and Cancelar neither become default nor take focus, so Enter stays on Aceptar.
    ayuda->setAutoDefault(false);
    ayuda->setFocusPolicy(Qt::NoFocus);
    row->addWidget(ayuda);
    row->addStretch(1);
    aceptar = new QPushButton(QStringLiteral("&Aceptar"), form);
    aceptar->setDefault(true);
    cancelar = new QPushButton(QStringLiteral("&Cancelar"), form);
    cancelar->setAutoDefault(false);
    cancelar->setFocusPolicy(Qt::NoFocus);
    row->addWidget(aceptar);
    row->addWidget(cancelar);
    QObject::connect(ayuda, &QPushButton::clicked, form, [form] {
        // Without a main window, Ayuda does nothing.
        if (TFrmMainMaster* m = mainForm()) m->ShowHelp(form->nHelpId);
    });
    QObject::connect(cancelar, &QPushButton::clicked, form, [form] { form->End(kResultCancel); });
    return row;
}

// A null srv falls back to OSRV.
TContaServicios* servicios(TContaServicios* srv) { return srv ? srv : OSRV; }

}  // namespace dialogos

}  // namespace tallyra
