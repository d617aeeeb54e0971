// The edit dialog base (TFormInput): a dialog bound to one row of a data
// set, with the append and edit flows, the read-only guard, hooks before
// and after, and the save of the row in a transaction of its own that the
// PostEdit hook runs inside (a failing write or hook rolls it back).
#pragma once

#include <QPointer>

#include "framework/form.h"

class QPushButton;

namespace tallyra {

class DataSet;
class TTabsFolderPage;

class TFormInput : public TForm {
    Q_OBJECT
public:
    // `owner` is the page or window that opens the dialog; the dialog's
    // window parent is the owner's window (the main form without one).
    TFormInput(QWidget* owner, DataSet* ds);

    DataSet* oRS = nullptr;
    QPointer<TTabsFolderPage> oFolderPage;  // the opening page, when the owner is one
    QPointer<QPushButton> oBtnOk;           // the dialog's OK button, when it has one
    bool lFirstDCDisabledOnEdit = true;
    bool lAppend = false;
    bool lModal = true;
    bool lOwnTransaction = true;
    bool lCheckSoloLectura = true;

    // Appends a row and shows the dialog; true when a record was saved.
    bool Append(bool modal = true);
    // Edits the current row; true when saved.
    bool Edit(bool modal = true);
    // Writes the row (and runs PostEdit) inside the dialog's transaction.
    virtual bool Save();

    void AsignaDataset() { TForm::AsignaDataset(oRS); }
    bool SetFirstDCDisabled() { return TForm::SetFirstDCDisabled(); }

    // Hooks: each answers true unless a dialog says otherwise.
    virtual bool PreAppend() { return true; }
    virtual bool PostAppend() { return true; }
    virtual bool PreEdit() { return true; }
    // Runs inside the save's transaction after the row was written.
    virtual bool PostEdit() { return true; }
    // The dialog's defaults for a new row.
    virtual void InitDCValues() {}

    // The standard "&Aceptar" (default, becomes oBtnOk) and "&Cancelar" buttons
    // in a row at the lower right; "Aceptar" checks the typed input first.
    QWidget* AddOkCancelButtons();
    // What "Aceptar" does: checks the controls and closes with result 1.
    // A dialog with checks of its own runs them first and then this.
    virtual void Accept();

private:
    void setUp();
    void flow(bool modal, bool& result);
    void whenClosed();
    bool setUp_ = false;
    bool saving_ = false;
    std::string caption_;
};

}  // namespace tallyra
