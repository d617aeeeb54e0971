#include "shell/frminput.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/dataset.h"
#include "framework/sqliteconnection.h"
#include "services/contaservicios.h"
#include "shell/errorsys.h"
#include "shell/frmmainmaster.h"

namespace tallyra {

namespace {
QWidget* windowOf(QWidget* owner) {
    if (owner) return owner->window();
    return mainForm();
}

// Why a write failed, as a person reads it: a failure of the database in
// Spanish (its own words go to Error.log, as for every database failure),
// any other reason as the data set gives it.
std::string motivoGrabacion(DataConnection* conn, const std::string& motivo) {
    auto* sqlite = dynamic_cast<SQLiteConnection*>(conn);
    if (sqlite && !sqlite->source().aErrors().empty() && (motivo.empty() || motivo == conn->lastError()))
        return connectionErrorText(&sqlite->source());
    return motivo;
}
}  // namespace

TFormInput::TFormInput(QWidget* owner, DataSet* ds) : TForm(windowOf(owner)), oRS(ds) {
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    if (owner && owner != parentWidget()) oFolderPage = qobject_cast<TTabsFolderPage*>(owner);
    connect(this, &QDialog::finished, this, [this] { whenClosed(); });
}

void TFormInput::setUp() {
    if (setUp_) return;
    setUp_ = true;
    EnsureCreated();
    caption_ = Caption();
    AsignaDataset();
}

bool TFormInput::Append(bool modal) {
    lModal = modal;
    if (lCheckSoloLectura && SOLOLECTURA(true)) return false;
    setUp();
    if (!oRS || !oRS->Append()) return false;
    SetCaption("Altas de " + caption_);
    lAppend = true;
    InitDCValues();
    if (!PreAppend()) {
        oRS->Cancel();
        lAppend = false;
        return false;
    }
    bool result = false;
    flow(modal, result);
    return result;
}

bool TFormInput::Edit(bool modal) {
    if (!oRS || oRS->RecCount() == 0 || oRS->Eof()) return false;
    lModal = modal;
    setUp();
    if (lCheckSoloLectura && oBtnOk) oBtnOk->setEnabled(!SOLOLECTURA(false));
    AsignaDataset();
    if (!oRS->Edit()) return false;
    SetCaption(ansi(u8"Edición de ") + caption_);
    lAppend = false;
    if (!PreEdit()) {
        oRS->Cancel();
        return false;
    }
    if (lFirstDCDisabledOnEdit) SetFirstDCDisabled();
    bool result = false;
    flow(modal, result);
    return result;
}

void TFormInput::flow(bool modal, bool& result) {
    if (!modal) {
        Show();
        result = false;  // the close saves
        return;
    }
    int r = ShowModal();
    if (r == kResultOk) {
        result = Save();
    } else {
        if (oRS && oRS->State() != DataSetState::Browse) oRS->Cancel();
        result = false;
    }
    lAppend = false;
}

void TFormInput::whenClosed() {
    // Modal dialogs save in their flow; a non-modal one saves or cancels here.
    if (lModal) return;
    if (nModalResult == kResultOk)
        Save();
    else if (oRS && oRS->State() != DataSetState::Browse)
        oRS->Cancel();
    lAppend = false;
}

bool TFormInput::Save() {
    if (!oRS || saving_) return false;
    saving_ = true;
    DataConnection* conn = oRS->Connection();
    bool own = lOwnTransaction && conn;
    bool begun = false;
    bool written = false;  // the row reached the table (and the data set's rows)
    auto rollback = [&] {
        if (!begun) return;
        begun = false;
        try {
            conn->rollbackTransaction();
        } catch (...) {
        }
    };
    bool ok = protectedBlock(
        [&] {
            if (own) {
                if (!conn->beginTransaction()) throw RuntimeError(ErrorInfo{});
                begun = true;
            }
            bool result = oRS->Update();
            written = result;
            if (result) result = PostEdit();
            if (begun) {
                if (result) {
                    begun = false;
                    if (!conn->commitTransaction()) throw RuntimeError(ErrorInfo{});
                } else {
                    rollback();
                }
            }
            if (!result && !written && !oRS->LastError().empty()) {
                // A write refused without a run-time error still says why.
                interaction().warning(ansi(u8"Error de grabación:") + "\r\n\r\n" + motivoGrabacion(conn, oRS->LastError()),
                                      "");
                oRS->ClearError();
                if (conn) conn->clearErrors();
            }
            return result;
        },
        [&](const ErrorInfo&) {
            rollback();
            std::string reason = motivoGrabacion(conn, conn ? conn->lastError() : std::string());
            if (conn) conn->clearErrors();
            if (reason.empty()) reason = oRS->LastError();
            interaction().warning(ansi(u8"Error de grabación:") + "\r\n\r\n" + reason, "");
            if (oRS->State() != DataSetState::Browse) oRS->Cancel();
            return false;
        });
    if (!ok && written && own) {
        // The row went into the data set before the transaction was rolled
        // back: read it again as the database has it.
        if (oRS->State() != DataSetState::Browse) oRS->Cancel();
        oRS->Refresh();
    } else if (!ok && oRS->State() != DataSetState::Browse) {
        oRS->Cancel();
    }
    saving_ = false;
    // A dialog that saves and stays open ("Guardar ahora") holds no unsaved work now.
    if (ok) MarkUnchanged();
    return ok;
}

QWidget* TFormInput::AddOkCancelButtons() {
    auto* row = new QWidget(this);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("&Aceptar"), row);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancelar"), row);
    h->addWidget(ok);
    h->addWidget(cancel);
    connect(ok, &QPushButton::clicked, this, [this] { Accept(); });
    connect(cancel, &QPushButton::clicked, this, [this] { End(kResultCancel); });
    oBtnOk = ok;
    return row;
}

void TFormInput::Accept() {
    if (!CheckControls()) return;
    End(kResultOk);
}

}  // namespace tallyra
