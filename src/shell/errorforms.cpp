/*
 * Puts the error handling on screen with Qt widgets. TFrmError shows the message, the details
 * read-only in a fixed-width font and one button per option, and records the 1-based index of the
 * button pressed. TFrmSendErrorLog is a non-modal window with a busy bar, shown while the log is
 * uploaded. WidgetErrorUi converts the handler's Windows-1252 strings to QString, runs TFrmError
 * modally and keeps at most one progress window open. GuardedApplication catches whatever an event
 * handler throws and hands it to reportEscapedError, with describeEventTarget naming where the
 * event went.
 */
#include "shell/errorforms.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QMetaEnum>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include "core/text.h"
#include "framework/form.h"
#include "framework/qtext.h"

namespace tallyra {

namespace {
// Text from the error handler is Windows-1252, so it is converted to UTF-8 before QString reads
// it; otherwise accented characters would come out garbled.
QString qs(std::string_view ansiText) { return QString::fromStdString(toUtf8(ansiText)); }
}  // namespace

TFrmError::TFrmError(const QString& message, const QStringList& options, const QString& details, QWidget* owner)
    : QDialog(owner) {
    setWindowTitle(QStringLiteral("Error"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    auto* icon = new QLabel;
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    top->addWidget(icon);
    auto* text = new QLabel(message);
    // Plain text, so a message holding '<' or '&' is shown as written and never read as markup.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    top->addWidget(text, 1);
    layout->addLayout(top);

    auto* log = new QPlainTextEdit(details);
    log->setObjectName(QStringLiteral("details"));
    log->setReadOnly(true);
    log->setLineWrapMode(QPlainTextEdit::NoWrap);
    log->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    log->setMinimumSize(560, 180);
    layout->addWidget(log, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (int i = 0; i < options.size(); ++i) {
        auto* b = new QPushButton(options[i]);
        // The first option ("&Salir" in the handler) is the default button, so Enter picks it; the
        // '&' in each caption gives the button its keyboard mnemonic.
        if (i == 0) b->setDefault(true);
        connect(b, &QPushButton::clicked, this, [this, i] {
            // Stored 1-based so that 0 keeps meaning the form was closed without pressing a
            // button.
            choice_ = i + 1;
            accept();
        });
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
}

TFrmSendErrorLog::TFrmSendErrorLog(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QString::fromUtf8(u8"Envío de errores a PellamSoft"));
    setFixedSize(450, 110);
    auto* layout = new QHBoxLayout(this);
    auto* picture = new QLabel;
    QIcon appIcon = QApplication::windowIcon();
    picture->setPixmap((appIcon.isNull() ? style()->standardIcon(QStyle::SP_MessageBoxInformation) : appIcon)
                           .pixmap(48, 48));
    layout->addWidget(picture, 0, Qt::AlignTop);

    auto* right = new QVBoxLayout;
    auto* frame = new QGroupBox;
    auto* frameLayout = new QVBoxLayout(frame);
    auto* text = new QLabel(QString::fromUtf8(
        u8"Se está enviando a <b>PellamSoftware</b> información sobre el último error producido en la "
        u8"aplicación. Espere un momento por favor ..."));
    text->setTextFormat(Qt::RichText);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: blue"));
    frameLayout->addWidget(text);
    right->addWidget(frame);
    auto* bar = new QProgressBar;
    // A range of 0 to 0 makes Qt draw an endless busy animation instead of a percentage, since the
    // upload reports no progress.
    bar->setRange(0, 0);  // marquee
    bar->setTextVisible(false);
    right->addWidget(bar);
    layout->addLayout(right, 1);

    // Without an owner there is no window to centre on, so the window is centred on the primary
    // screen's available area.
    if (owner == nullptr) {
        if (QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
    }
}

int WidgetErrorUi::showError(std::string_view message, const std::vector<std::string>& options,
                             std::string_view details) {
    QStringList captions;
    for (const std::string& o : options) captions << qs(o);
    // The main window once it is set; before that, whichever window is active, which may be none,
    // leaving the form without a parent.
    QWidget* owner = main_ ? main_.data() : QApplication::activeWindow();
    TFrmError form(qs(message), captions, qs(details), owner);
    form.exec();
    // A form closed without a button counts as option 1, the same answer the headless UI gives.
    return form.choice() == 0 ? 1 : form.choice();
}

void WidgetErrorUi::showSendProgress() {
    // At most one progress window at a time. QPointer becomes null once the window is deleted, so
    // a later call can open a new one.
    if (progress_) return;
    progress_ = new TFrmSendErrorLog(main_);
    // The window deletes itself when closed, so closeSendProgress needs no delete and progress_
    // turns null.
    progress_->setAttribute(Qt::WA_DeleteOnClose);
    progress_->show();
}

void WidgetErrorUi::closeSendProgress() {
    // Does nothing when no window is open or it has already closed.
    if (progress_) progress_->close();
}

void WidgetErrorUi::appendMainTitle(std::string_view text) {
    // Appends to whatever title is there, so each call adds the text again.
    if (main_) main_->setWindowTitle(main_->windowTitle() + qs(text));
}

std::string describeEventTarget(QObject* receiver, QEvent* event) {
    if (!receiver) return {};
    // The page or dialog the control belongs to, then the control.
    std::string owner;
    // Walks up the parents to the first tab page, dialog or top-level window. A receiver that is
    // not a widget gets no owner.
    if (auto* w = qobject_cast<QWidget*>(receiver)) {
        for (QWidget* p = w; p; p = p->parentWidget()) {
            if (qobject_cast<TTabsFolderPage*>(p) || qobject_cast<QDialog*>(p) || p->isWindow()) {
                owner = className(p);
                break;
            }
        }
    }
    std::string control;
    // A button is named by its caption with the mnemonic '&' removed, so "&Aceptar" gives
    // "Aceptar". Otherwise the object name is used, and failing that the class name.
    if (auto* b = qobject_cast<QAbstractButton*>(receiver); b && !b->text().isEmpty())
        control = fromQString(b->text().remove(QLatin1Char('&')));
    else if (!receiver->objectName().isEmpty())
        control = fromQString(receiver->objectName());
    else
        control = className(receiver);
    // The owner is left out when it is empty or the same as the control. A dialog that receives
    // the event itself gives "TFrmConfig", not "TFrmConfig:TFrmConfig".
    std::string out = owner.empty() || owner == control ? control : owner + ":" + control;
    if (event) {
        // The event type's enumerator name, e.g. "MouseButtonRelease". A type with no name adds
        // nothing.
        const char* type = QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type());
        if (type) out += std::string(" (") + type + ")";
    }
    return out;
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // The action is abandoned; the user decides whether the program goes on.
        if (reportEscapedError(std::current_exception(), describeEventTarget(receiver, event), true))
            QCoreApplication::exit(1);
        return false;
    }
}

}  // namespace tallyra
