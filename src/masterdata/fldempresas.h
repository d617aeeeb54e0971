// The companies page (TFldEmpresas) and the company settings form
// (TFrmEmpresas). The page lists the company files of the data folder and
// creates, configures, copies and deletes them; it works on closed files and
// opens a company only while the form edits it. The form edits the
// company's Config row on nine tabs; its rules and the file flow live in
// empresas.h, the FTP password and the connection test in ftpempresa.h.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "framework/dataset.h"
#include "framework/dialogs.h"
#include "framework/form.h"
#include "masterdata/empresas.h"
#include "masterdata/paginas.h"

class QPushButton;
class QTabWidget;

namespace tallyra {

class TCheckBox;
class TComboBox;
class TDateEdit;
class TEdit;
class TNumEdit;
class TRadioMenu;
class TReport;
class TSqliteContaServicios;

// The data services as the company page needs them: the SQLite variant of
// the run (OSRV); null when the run has another one.
TSqliteContaServicios* serviciosEmpresas();

class TFldEmpresas : public TFldMaestro {
    Q_OBJECT
public:
    static constexpr int kHelpId = 1010;
    // Alternate rows of the list.
    static constexpr long kClrAlterno = 14408667;

    explicit TFldEmpresas(QWidget* parent = nullptr);
    void CreateForm() override;
    void SetOptionLists() override;
    // Refills the list from the data folder, staying on the same file when it is still there.
    void SetData() override;

    void AddRecord() override;
    void EditRecord() override;
    void DeleteRecord() override;
    void CopiaEmpresa();

    // "Listado de empresas": no page header, the program's footer.
    std::unique_ptr<TReport> Informe() override;

    // The file name of the current row ("" without rows).
    std::string Seleccionada() const;
    // Moves to the row of a file name; false when it is not listed.
    bool Selecciona(const std::string& nombre);

    DataSet oRSEmpresas{"Empresas"};
    // The save dialog of CopiaEmpresa (it starts in the data folder); it
    // answers the path chosen, "" when cancelled.
    FileDialogOptions oDlgGuardar;
    std::function<std::string(const FileDialogOptions&)> bDlgGuardar;
};

class TFrmEmpresas : public TForm {
    Q_OBJECT
public:
    TFrmEmpresas(QWidget* owner, TFldEmpresas* page);
    static TFrmEmpresas* New(QWidget* owner, TFldEmpresas* page) { return new TFrmEmpresas(owner, page); }

    // A new company; true when one was created.
    bool Alta();
    // A company file of the data folder; true when it was saved.
    bool Edicion(const std::string& fichero);

    // Opened by name, without Alta or Edicion, the form creates a company.
    int exec() override;

    void CreateForm() override;
    void FormInitialize();
    // "Aceptar": the checks, then the row is written and the form closes.
    void BtnOkClick();
    void BtnCancelClick();
    // Leaving an account field widens its code to ten digits.
    void AjustaCuenta(TEdit* campo);
    // The "..." of an account field: the account lookup with its selector
    // forced (BUSCACUENTA); the account chosen goes into it.
    void BuscaCuenta(TEdit* campo);
    // The "..." of a VAT code: output types (`soportado` false) or input types.
    void BuscaCodIva(TNumEdit* campo, bool soportado);
    void BtnTestFTPClick();

    TFldEmpresas* oFolder = nullptr;
    int nEmp = 0;
    EdicionEmpresa* oEdicion() { return edicion_.get(); }
    DataSet* oTable() { return edicion_ ? &edicion_->oTable() : nullptr; }

    QTabWidget* oFld = nullptr;  // the nine tabs
    TEdit* oNombre = nullptr;
    TNumEdit* oPeriodo = nullptr;
    TEdit* oNif = nullptr;
    TEdit* oBancoIban = nullptr;
    TEdit* oBancoCod = nullptr;
    TEdit* oBancoSuc = nullptr;
    TEdit* oBancoDC = nullptr;
    TEdit* oBancoCuenta = nullptr;
    TComboBox* oDiarioFacEmi = nullptr;
    TComboBox* oDiarioFacRec = nullptr;
    // The four journals of the settings (invoices issued and received, bills
    // to collect and to pay), filled with the company's catalogue.
    std::vector<TComboBox*> aCboDiarios;
    TNumEdit* oTipIvaEmi = nullptr;
    TNumEdit* oTipIvaRec = nullptr;
    TNumEdit* oTipIvaBco = nullptr;
    TRadioMenu* oTipBalSit = nullptr;
    TRadioMenu* oTipPyG = nullptr;
    TRadioMenu* oRegistroSolicitante = nullptr;
    std::map<std::string, TEdit*> aCuentas;  // the account fields by column
    std::map<std::string, QPushButton*> aBtnCuentas;  // their "..." buttons
    TEdit* oFTPServer = nullptr;
    TEdit* oFTPUser = nullptr;
    TEdit* oFTPPassword = nullptr;  // bound to no field: the column keeps it protected
    TEdit* oFTPFolder = nullptr;
    TEdit* oWEBRoot = nullptr;
    QPushButton* oBtnTestFTP = nullptr;
    QPushButton* oBtnOk = nullptr;
    QPushButton* oBtnCancel = nullptr;

protected:
    // Enter moves on to the next field; on a button it presses it.
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool muestra(const std::string& caption);
    std::unique_ptr<EdicionEmpresa> edicion_;
};

}  // namespace tallyra
