#include "maintenance/dialogos.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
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
        if (TFrmMainMaster* m = mainForm()) m->ShowHelp(form->nHelpId);
    });
    QObject::connect(cancelar, &QPushButton::clicked, form, [form] { form->End(kResultCancel); });
    return row;
}

TContaServicios* servicios(TContaServicios* srv) { return srv ? srv : OSRV; }

}  // namespace dialogos

// TFrmPregunta ---------------------------------------------------------------------------------

TFrmPregunta::TFrmPregunta(QWidget* owner, std::string texto)
    : TForm(owner ? owner : mainForm()), texto_(std::move(texto)) {
    SetCaption("Tallyra");
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
}

void TFrmPregunta::CreateForm() {
    auto* v = new QVBoxLayout(this);
    auto* h = new QHBoxLayout;
    auto* icono = new QLabel(this);
    icono->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    icono->setAlignment(Qt::AlignTop);
    oTexto = new QLabel(toQString(texto_), this);
    oTexto->setTextFormat(Qt::PlainText);
    h->addWidget(icono);
    h->addWidget(oTexto, 1);
    v->addLayout(h);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    oBtnSi = new QPushButton(toQString(ansi(u8"&Sí")), this);
    oBtnNo = new QPushButton(QStringLiteral("&No"), this);
    // Undoing is the exception: Enter keeps the books as they are.
    oBtnNo->setDefault(true);
    oBtnSi->setAutoDefault(false);
    row->addWidget(oBtnSi);
    row->addWidget(oBtnNo);
    v->addLayout(row);
    connect(oBtnSi, &QPushButton::clicked, this, [this] {
        End(kResultOk);
        if (OnSi) OnSi();
    });
    connect(oBtnNo, &QPushButton::clicked, this, [this] { End(kResultCancel); });
    oBtnNo->setFocus();
}

}  // namespace tallyra
