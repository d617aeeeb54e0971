/*
 * Builds and runs the about box, which serves both as the start-up splash window and as the About
 * dialog. productPicture paints the icon, and CreateForm lays out the picture column and the text
 * panel and sends mouse presses on labels and the panel through eventFilter. Every way of
 * dismissing it (timer, key, mouse press, filtered press, debug link) ends in MyClose, which ends
 * the form and may then run OnVersionCheck. The closing_ flag is the shared state that makes only
 * the first of these calls act, so a click after the timer fired neither ends the form again nor
 * runs the check.
 */
#include "shell/frmabout.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include "core/text.h"
#include "framework/platform.h"
#include "framework/qtext.h"
#include "framework/registry.h"
#include "shell/versioncheck.h"

namespace tallyra {

// Paints a rounded square with a diagonal gradient, three faint vertical rules and a centred bold
// letter; for size 150 the corner radius is 27 pixels and the letter's pixel size is 93.
QPixmap productPicture(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, size, size);
    g.setColorAt(0, QColor(38, 84, 160));
    g.setColorAt(1, QColor(18, 40, 90));
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0, 0, size, size), size * 0.18, size * 0.18);
    // A ledger's columns behind the letter.
    p.setPen(QPen(QColor(255, 255, 255, 60), std::max(1, size / 40)));
    // i runs 1 to 3, putting the rules at a quarter, half and three quarters of the width, from 20
    // % to 85 % of the height; the pen width is size/40 but at least 1, so size 150 gives 3.
    for (int i = 1; i < 4; ++i) p.drawLine(QPointF(size * i / 4.0, size * 0.2), QPointF(size * i / 4.0, size * 0.85));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(static_cast<int>(size * 0.62));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, QStringLiteral("T"));
    return pm;
}

TFrmAbout::TFrmAbout(QWidget* owner) : TForm(owner) {
    // The about box keeps nothing.
    lWatchAll = false;
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    resize(576, 304);
    timer_.setSingleShot(true);
    // The timer closes with false, so an unattended splash never starts the version check.
    connect(&timer_, &QTimer::timeout, this, [this] { MyClose(false); });
    OnVersionCheck = [] { checkForNewVersion(); };
}

void TFrmAbout::CreateForm() {
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(16, 16, 16, 16);
    h->setSpacing(16);

    auto* left = new QVBoxLayout;
    auto* picture = new QLabel(this);
    picture->setPixmap(productPicture(150));
    left->addWidget(picture);
    auto* maker = new QLabel(QStringLiteral("PellamSoft"), this);
    maker->setStyleSheet(QStringLiteral("color: gray; font-size: 20pt;"));
    left->addWidget(maker);
    left->addStretch(1);
    h->addLayout(left);

    panel_ = new QFrame(this);
    panel_->setObjectName(QStringLiteral("panel"));
    panel_->setFrameShape(QFrame::StyledPanel);
    auto* v = new QVBoxLayout(panel_);
    auto* title = new QLabel(QStringLiteral("Tallyra"), panel_);
    title->setStyleSheet(QStringLiteral("color: navy; font-family: Arial, 'Liberation Sans'; font-size: 20pt; "
                                        "font-weight: bold;"));
    v->addWidget(title);
    auto* version = new QLabel(QStringLiteral("Version XX"), panel_);
    version->setObjectName(QStringLiteral("version"));
    version->setText(toQString(ansi(u8"Versión ") + programVersion()));
    v->addWidget(version);
    v->addWidget(new QLabel(toQString(ansi(u8"© PellamSoft. Todos los derechos reservados.")), panel_));
    v->addWidget(new QLabel(toQString(ansi(u8"Gráficos de gestión con Qt Charts")), panel_));
    auto* framework = new QLabel(QStringLiteral("Construido con Qt"), panel_);
    if (hasDebugInfo()) {
        // Builds with debugging information: the link opens the routine help
        // builder of the help's maintainers instead of a web site.
        framework->setText(QStringLiteral("<a href=\"rutinas\">Construido con Qt</a>"));
        framework->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        framework->setObjectName(QStringLiteral("rutinas"));
        // The owner is read before MyClose ends the box, and the routine dialog gets that owner;
        // the dialog is shown modally and deleted as soon as it returns.
        connect(framework, &QLabel::linkActivated, this, [this] {
            QWidget* owner = parentWidget();
            MyClose(false);
            if (TForm* f = createDialog("MisRutinas", owner)) {
                f->ShowModal();
                delete f;
            }
        });
    }
    v->addWidget(framework);
    auto* notice = new QLabel(panel_);
    notice->setWordWrap(true);
    notice->setTextFormat(Qt::RichText);
    notice->setText(dataRoot().useAppData
                        ? toQString(ansi(u8"<i>Edición instalada para su usuario. Las actualizaciones llegan por "
                                         u8"el mismo medio por el que instaló el programa.</i>"))
                        : toQString(ansi(u8"<i>Edición local para un único usuario a la vez.</i>")));
    v->addWidget(notice);
    v->addStretch(1);
    h->addWidget(panel_, 1);

    // A click on any picture or label closes the box as a click on the window does.
    for (QLabel* l : findChildren<QLabel*>())
        if (l->objectName() != QStringLiteral("rutinas")) l->installEventFilter(this);
    // The panel is filtered too, so a press on its free area is caught there and closes with check
    // false.
    panel_->installEventFilter(this);
}

// The single-shot timer calls MyClose(false) when it fires; any earlier dismissal stops it in
// MyClose.
void TFrmAbout::StartSplash(int ms) { timer_.start(ms); }

void TFrmAbout::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(QColor(0x80, 0x90, 0xa0));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TFrmAbout::showEvent(QShowEvent* e) {
    TForm::showEvent(e);
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    QScreen* s = owner && owner->screen() ? owner->screen() : screen();
    // Centres on the owner's screen when there is one, else the box's own; a 576x304 box on an
    // available area centred at (960,520) moves to (672,368).
    if (s) move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void TFrmAbout::MyClose(bool check) {
    // closing_ is never cleared, so only the first call ends the form and runs the check.
    if (closing_) return;
    closing_ = true;
    timer_.stop();
    End(kResultCancel);
    if (check && OnVersionCheck) OnVersionCheck();
}

bool TFrmAbout::eventFilter(QObject* watched, QEvent* event) {
    // Any mouse press on a filtered label or the panel closes the box and is consumed by returning
    // true; labels close with the check and the panel without. Other events go to TForm.
    if (event->type() == QEvent::MouseButtonPress) {
        // The panel's free area closes without the check.
        MyClose(watched != panel_);
        return true;
    }
    return TForm::eventFilter(watched, event);
}

void TFrmAbout::keyPressEvent(QKeyEvent* e) {
    // Any key at all closes the box with the check; the event is accepted and the base handler is
    // not called.
    e->accept();
    MyClose(true);
}

void TFrmAbout::mousePressEvent(QMouseEvent* e) {
    // A press on the window's own area, outside the filtered labels and panel, closes with the
    // check.
    e->accept();
    MyClose(true);
}

}  // namespace tallyra
