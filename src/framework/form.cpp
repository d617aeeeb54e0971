#include "framework/form.h"

#include <clocale>

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <algorithm>

#include "core/interaction.h"
#include "framework/controls.h"
#include "framework/qtext.h"
#include "framework/qtinteraction.h"

namespace tallyra {

QFont programFont(int pointSize, bool bold, std::string_view name) {
    QFont f = QApplication::font();
    f.setFamilies({toQString(name), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"),
                   QStringLiteral("Sans Serif")});
    if (pointSize > 0) f.setPointSize(pointSize);
    f.setBold(bold);
    return f;
}

void applyProgramDefaults() {
    // The application object takes the desktop's locale; the program reads and
    // writes numbers with a decimal point (scripts, SQL text, tax files) whatever
    // the desktop's language.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setFont(programFont());
    static QtInteraction gui;
    setInteraction(&gui);
}

QEvent::Type DeferredEvent::type() {
    static const auto t = static_cast<QEvent::Type>(QEvent::registerEventType(QEvent::User + kMessage));
    return t;
}

void postDeferred(QObject* target, long value) {
    QCoreApplication::postEvent(target, new DeferredEvent(value));
}

// TForm -------------------------------------------------------------------

TForm::TForm(QWidget* parent) : QDialog(parent) {}

void TForm::EnsureCreated() {
    if (created_) return;
    created_ = true;
    CreateForm();
    if (OnInitialize) OnInitialize(*this);
}

void TForm::showEvent(QShowEvent* e) {
    EnsureCreated();
    QDialog::showEvent(e);
}

void TForm::Centre() {
    QWidget* p = parentWidget() ? parentWidget()->window() : nullptr;
    if (!p || p == this) return;
    QRect pr = p->frameGeometry();
    QSize me = frameGeometry().size();
    move(pr.left() + std::max((pr.width() - me.width()) / 2, 0), pr.top() + std::max((pr.height() - me.height()) / 2, 0));
}

void TForm::Show(bool centre) {
    EnsureCreated();
    if (centre) Centre();
    show();
}

int TForm::ShowModal(bool centre) {
    EnsureCreated();
    nModalResult = 0;
    if (centre) Centre();
    exec();
    return nModalResult;
}

void TForm::End(int modalResult) {
    int previous = nModalResult;
    nModalResult = modalResult;
    if (OnClose && !OnClose(*this)) {
        nModalResult = previous;
        return;
    }
    closing_ = true;
    done(modalResult == kResultOk ? QDialog::Accepted : QDialog::Rejected);
    closing_ = false;
}

void TForm::closeEvent(QCloseEvent* e) {
    if (!closing_ && OnClose && !OnClose(*this)) {
        e->ignore();
        return;
    }
    closing_ = true;
    QDialog::closeEvent(e);
    closing_ = false;
}

void TForm::reject() {
    // Escape and the close box come here: the close handler may refuse.
    if (!closing_ && OnClose && !OnClose(*this)) return;
    closing_ = true;
    QDialog::reject();
    closing_ = false;
}

bool TForm::event(QEvent* e) {
    if (e->type() == DeferredEvent::type()) {
        WMFenwix(static_cast<DeferredEvent*>(e)->value);
        return true;
    }
    return QDialog::event(e);
}

void TForm::WMFenwix(long value) {
    if (OnWMFenwix) OnWMFenwix(*this, value);
}

void TForm::AsignaDataset(DataSet* ds) { assignDataSet(this, ds); }

bool TForm::SetFirstDCDisabled() { return disableFirstDataControl(this); }

bool TForm::CheckControls() {
    for (DataControl* c : dataControls(this)) {
        if (!c->widget()->isEnabled() || c->IsValidInput()) continue;
        c->widget()->setFocus();
        interaction().warning(c->InvalidMessage(), "");
        c->widget()->setFocus();
        return false;
    }
    return true;
}

void TForm::StoreControls() {
    for (DataControl* c : dataControls(this))
        if (c->oDataSet() && c->widget()->isEnabled()) c->StoreToField();
}

void TForm::SetCaption(std::string_view ansiCaption) { setWindowTitle(toQString(ansiCaption)); }

std::string TForm::Caption() const { return fromQString(windowTitle()); }

// TTabsFolderPage ----------------------------------------------------------------

TTabsFolderPage::TTabsFolderPage(QWidget* parent) : QWidget(parent) {}

void TTabsFolderPage::EnsureCreated() {
    if (created_) return;
    created_ = true;
    CreateForm();
    if (OnInitialize) OnInitialize(*this);
}

bool TTabsFolderPage::Close() {
    if (OnClose && !OnClose(*this)) return false;
    emit closed(this);
    deleteLater();
    return true;
}

bool TTabsFolderPage::event(QEvent* e) {
    if (e->type() == DeferredEvent::type()) {
        WMFenwix(static_cast<DeferredEvent*>(e)->value);
        return true;
    }
    return QWidget::event(e);
}

void TTabsFolderPage::WMFenwix(long value) {
    if (OnWMFenwix) OnWMFenwix(*this, value);
}

void TTabsFolderPage::SetCaption(std::string_view ansiCaption) { setWindowTitle(toQString(ansiCaption)); }

std::string TTabsFolderPage::Caption() const { return fromQString(windowTitle()); }

}  // namespace tallyra
