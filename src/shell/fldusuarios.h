// The users page (TFldUsuarios) and its dialog (TFrmUsuarios): the
// administrators' view of the company's user table, where users are added
// with a password and their rights (administrator, read-only, no export)
// are set. A password is stored only as its digest (usuarios.h); the dialog
// never shows a stored one and starts the password field empty.
#pragma once

#include <string>

#include "framework/dataset.h"
#include "shell/frmfolder.h"
#include "shell/frminput.h"

class QGroupBox;

namespace tallyra {

class TCheckBox;
class TEdit;
class TReport;

class TFldUsuarios : public TFormFolder {
    Q_OBJECT
public:
    static constexpr int kHelpId = 104060;
    static constexpr const char* kSql = "select * from Usuarios order by Codigo";

    explicit TFldUsuarios(QWidget* parent = nullptr);
    void CreateForm() override;
    void SetOptionLists() override { SetBasicOptionLists(false, true); }

    void AddRecord() override;
    void EditRecord() override;
    void DeleteRecord() override;
    void PrintReport() override { Listado(1); }
    void PreviewReport() override { Listado(2); }
    void ExcelReport() override { Listado(3); }

    // The list report: 1 printer, 2 preview, 3 spreadsheet.
    void Listado(int nTipo);
    // The report itself, laid out by Listado (and by tests).
    std::unique_ptr<TReport> Informe();

    DataSet oRSUsuarios{"Usuarios"};

private:
    // The page is the administrators': its actions check the right again.
    bool admin();
};

class TFrmUsuarios : public TFormInput {
    Q_OBJECT
public:
    TFrmUsuarios(QWidget* owner, DataSet* ds);
    void CreateForm() override;

    bool PreAppend() override;
    bool PreEdit() override;
    // "Aceptar": the checks of the users' rules, then the name, the password
    // digest (only when one was typed) and the code of a new user.
    void Accept() override;
    void BtnOkClick() { Accept(); }

    TEdit* oCodigo = nullptr;
    TEdit* oNombre = nullptr;
    TEdit* oClave = nullptr;  // bound to no field: what is typed is never stored
    QGroupBox* oGbOpciones = nullptr;
    TCheckBox* oEsAdmin = nullptr;
    TCheckBox* oSoloLectura = nullptr;
    TCheckBox* oExportacion = nullptr;
};

}  // namespace tallyra
