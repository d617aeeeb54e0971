// The chart of accounts page (TFldCuentas) and its dialog (TFrmCuentas):
// the ten-digit accounts that receive journal lines, each under the grouping
// account of its first three digits. A new code is widened to ten digits and
// checked when the code field is left; an account with journal lines cannot
// be deleted.
#pragma once

#include <memory>

#include "framework/dataset.h"
#include "masterdata/paginas.h"
#include "shell/frminput.h"

class QPushButton;

namespace tallyra {

class TComboBox;
class TEdit;
class TReport;

class TFldCuentas : public TFldMaestro {
    Q_OBJECT
public:
    static constexpr int kHelpId = 103010;
    static constexpr const char* kSql = "select * from Cuentas order by Codigo";

    explicit TFldCuentas(QWidget* parent = nullptr);
    void CreateForm() override;
    void SetOptionLists() override { SetBasicOptionLists(true, true); }

    void AddRecord() override;
    void EditRecord() override;
    void DeleteRecord() override;
    void SetDefault() override;

    std::unique_ptr<TReport> Informe() override;

    DataSet oRSCuentas{"Cuentas"};
};

class TFrmCuentas : public TFormInput {
    Q_OBJECT
public:
    TFrmCuentas(QWidget* owner, DataSet* ds);
    void CreateForm() override;

    bool PreAppend() override;
    // A new code: widened, new, under a grouping account.
    void Accept() override;
    // Leaving the code field: false (with the message, "Aceptar" disabled
    // and the focus kept) when the code cannot be a new account.
    bool ValidaCodigo();

    TEdit* oCodigo = nullptr;
    TEdit* oNombre = nullptr;
    TComboBox* oTipo = nullptr;
    QPushButton* oBtnCancel = nullptr;
};

}  // namespace tallyra
