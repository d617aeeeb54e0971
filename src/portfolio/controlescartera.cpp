/*
 * Builds the widgets and checks that the portfolio dialogs share, each function independent of the
 * others. The date helpers read the company's working range through OSRV; when there is no OSRV,
 * any date passes and today is proposed as it is. fechaObligatoria adds the empty-field refusal on
 * top of fechaEnRango, and both put the focus back on the field they refuse. impresora and pijama
 * read the main form and fall back to "" and false when there is none.
 */
#include "portfolio/controlescartera.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/date.h"
#include "core/interaction.h"
#include "core/text.h"
#include "framework/controls.h"
#include "framework/form.h"
#include "framework/qtext.h"
#include "masterdata/paginas.h"
#include "services/contaservicios.h"
#include "services/sqlconditions.h"
#include "shell/contashellservices.h"
#include "shell/frmmainmaster.h"

namespace tallyra::cartera {

// The UTF-8 literal goes through ansi before becoming a QString, like the other texts the dialogs
// show.
QString q(std::u8string_view texto) { return toQString(ansi(texto)); }

TDateEdit* fecha(QWidget* parent, std::int32_t dia) {
    auto* d = new TDateEdit(parent);
    // Width is the font's advance for the sample string plus 16 pixels.
    d->setFixedWidth(d->fontMetrics().horizontalAdvance(QStringLiteral("99-99-99999")) + 16);
    d->SetDate(dia);
    return d;
}

std::int32_t fechaPropuesta() {
    const std::int32_t hoy = sqlcond::today();
    if (!OSRV) return hoy;
    // Same clamp as the acceptance date: the max keeps the range valid for std::clamp when
    // FechaMax lies before FechaMin.
    return std::clamp(hoy, OSRV->FechaMin(), std::max(OSRV->FechaMin(), OSRV->FechaMax()));
}

bool fechaEnRango(TDateEdit* campo) {
    const std::optional<std::int32_t> f = campo->GetDate();
    // Passes an empty date, any date when there is no OSRV, or a date inside the range. An
    // unreadable field (nullopt) gets the field's own message; a readable date outside the range
    // gets the pointer to the working-range option.
    if (f && (*f == kEmptyDay || !OSRV || OSRV->FechaEnRango(*f))) return true;
    if (!f)
        interaction().warning(campo->InvalidMessage(), "");
    else
        interaction().info(ansi(u8"Fecha fuera del rango establecido para la empresa. Ver opción:") +
                               "\r\n\r\n'Fichero->Rango de trabajo'",
                           "");
    campo->setFocus();
    return false;
}

bool fechaObligatoria(TDateEdit* campo, const std::string& siVacia) {
    // An unreadable field gives nullopt, which compares unequal to kEmptyDay, so it goes on to
    // fechaEnRango and is reported there; only a readable empty date is refused here.
    if (campo->GetDate() != kEmptyDay) return fechaEnRango(campo);
    interaction().warning(siVacia, "");
    campo->setFocus();
    return false;
}

void azul(QWidget* w, bool negrita) {
    QPalette p = w->palette();
    // Both roles are set so the colour takes on edits, which paint Text, and labels, which paint
    // WindowText.
    p.setColor(QPalette::Text, Qt::blue);
    p.setColor(QPalette::WindowText, Qt::blue);
    w->setPalette(p);
    if (negrita) {
        QFont f = w->font();
        f.setBold(true);
        w->setFont(f);
    }
}

QLineEdit* lectura(QWidget* parent, int caracteres, bool enAzul, bool negrita) {
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    // NoFocus leaves the display out of the tab order.
    e->setFocusPolicy(Qt::NoFocus);
    anchoCampo(e, caracteres);
    if (enAzul) azul(e, negrita);
    return e;
}

QLabel* nota(QWidget* parent, const std::string& texto, bool html) {
    QString t = toQString(texto);
    // Rich text needs <br> for breaks. Plain text only drops the CR, leaving LF, which the label
    // breaks on.
    if (html)
        t.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    else
        t.remove(QLatin1Char('\r'));
    auto* l = new QLabel(t, parent);
    l->setTextFormat(html ? Qt::RichText : Qt::PlainText);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    return l;
}

QGroupBox* cobrosPagos(QWidget* parent, std::u8string_view titulo, QRadioButton*& cobros, QRadioButton*& pagos,
                       bool pagosMarcado) {
    auto* g = new QGroupBox(q(titulo), parent);
    auto* l = new QHBoxLayout(g);
    cobros = new QRadioButton(QStringLiteral("Cobros"), g);
    pagos = new QRadioButton(QStringLiteral("Pagos"), g);
    (pagosMarcado ? pagos : cobros)->setChecked(true);
    l->addWidget(cobros);
    l->addWidget(pagos);
    return g;
}

void tamanoNatural(QWidget* dlg) {
    QLayout* l = dlg->layout();
    if (!l) return;
    l->activate();
    QSize s = dlg->sizeHint();
    // When the layout's height depends on its width, as with word-wrapped notes, the height is
    // recomputed for the hinted width so no wrapped line is lost.
    if (l->hasHeightForWidth()) s.setHeight(l->totalHeightForWidth(s.width()));
    // Showing it keeps it within the screen.
    dlg->resize(s.expandedTo(dlg->minimumSize()));
}

void botonesDialogo(TForm& dlg, QVBoxLayout* v, QPushButton*& ok, QPushButton*& cancel, const char* textoOk,
                    const char* textoCancel, std::function<void()> alAceptar) {
    auto* botones = new QHBoxLayout;
    botones->addStretch(1);
    ok = new QPushButton(QString::fromLatin1(textoOk), &dlg);
    // As default, OK answers Enter. Its handler has to end the dialog itself; only cancel ends it
    // here, with kResultCancel.
    ok->setDefault(true);
    cancel = new QPushButton(QString::fromLatin1(textoCancel), &dlg);
    botones->addWidget(ok);
    botones->addWidget(cancel);
    v->addLayout(botones);
    // Connecting with &dlg as context drops both connections when the dialog is destroyed.
    QObject::connect(ok, &QPushButton::clicked, &dlg, std::move(alAceptar));
    QObject::connect(cancel, &QPushButton::clicked, &dlg, [&dlg] { dlg.End(kResultCancel); });
}

std::string impresora() {
    TFrmMainMaster* main = mainForm();
    return main ? main->cPrinter : std::string();
}

bool pijama() {
    TFrmMainMaster* main = mainForm();
    return main && main->lReportPijama;
}

}  // namespace tallyra::cartera
