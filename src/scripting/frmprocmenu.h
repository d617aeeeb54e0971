// The user-process shortcuts editor (TFrmProcMenu, "Procesos de usuario")
// and its entry dialog (TFrmUserProcEdit, "Edición de proceso de usuario"):
// the [Atajos Script] entries of the per-user settings file as a list that
// can be added to, edited, deleted and reordered; "Guardar" (the default and
// the cancel button, so Enter and Esc both save) rewrites the section and
// rebuilds the main window's process menu. When the settings file cannot be
// written the dialog still ends: the person is told, and the edited list
// stays the menu's (and the editor's) for the rest of the run.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "framework/form.h"
#include "shell/mainlifecycle.h"

class QCheckBox;
class QListWidget;
class QPushButton;

namespace tallyra {
class TEdit;
}

namespace tallyra::scripting {

// Makes the shortcuts the run's and rebuilds the main window's process menu.
void rehaceMenuProcesos(const std::vector<UserProc>& procs);

class TFrmUserProcEdit : public TForm {
    Q_OBJECT
public:
    explicit TFrmUserProcEdit(QWidget* owner = nullptr);
    void CreateForm() override;

    // "&Aceptar" only while the file exists and the name is not empty (nor
    // holds the entries' separator).
    bool Validate() const;
    void EdFileBtnClick();
    void SetState();

    UserProc proc;  // in and out
    TEdit* oEdName = nullptr;
    TEdit* oEdFile = nullptr;
    QCheckBox* oChkExec = nullptr;
    QPushButton* oBtnOk = nullptr;
    QPushButton* oBtnCancel = nullptr;
    std::string cScriptDir;
};

class TFrmProcMenu : public TForm {
    Q_OBJECT
public:
    explicit TFrmProcMenu(QWidget* owner = nullptr);
    void CreateForm() override;

    void SetState();
    void BtnAddClick();
    void BtnEditClick();
    void BtnDelClick();
    void BtnUpClick();
    void BtnDnClick();
    void LbxItemsChange() { SetState(); }
    void BtnSaveClick();

    // {file path, run at once}, parallel to the list's captions.
    std::vector<std::pair<std::string, bool>> aFiles;
    QListWidget* oLbxItems = nullptr;
    QPushButton* oBtnAdd = nullptr;
    QPushButton* oBtnEdit = nullptr;
    QPushButton* oBtnDel = nullptr;
    QPushButton* oBtnUp = nullptr;
    QPushButton* oBtnDn = nullptr;
    QPushButton* oBtnSave = nullptr;
    // The entry dialog the buttons open (tests answer it); default: modal.
    std::function<bool(TFrmUserProcEdit&)> OnEditEntry;

private:
    std::vector<UserProc> entries() const;
    bool editEntry(UserProc& p);
};

}  // namespace tallyra::scripting
