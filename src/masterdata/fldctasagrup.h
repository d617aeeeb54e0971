// The grouping accounts page (TFldCtasAgrup) and its dialog (TFrmCtasAgrup):
// the codes of one to six digits that group the accounts (an account's first
// three digits must name one) and name the lines of the trial balances.
#pragma once

#include <memory>

#include "framework/dataset.h"
#include "masterdata/paginas.h"
#include "shell/frminput.h"

namespace tallyra {

class TComboBox;
class TEdit;
class TReport;

class TFldCtasAgrup : public TFldMaestro {
    Q_OBJECT
public:
    static constexpr int kHelpId = 103000;
    static constexpr const char* kSql = "select * from CtasAgrup order by Codigo";

    explicit TFldCtasAgrup(QWidget* parent = nullptr);
    void CreateForm() override;
    void SetOptionLists() override { SetBasicOptionLists(true, true); }

    void AddRecord() override;
    void EditRecord() override;
    void DeleteRecord() override;
    void SetDefault() override;

    std::unique_ptr<TReport> Informe() override;

    DataSet oRSCtasAgrup{"CtasAgrup"};
};

class TFrmCtasAgrup : public TFormInput {
    Q_OBJECT
public:
    TFrmCtasAgrup(QWidget* owner, DataSet* ds);
    void CreateForm() override;
    // A new code must be given and new; the name must be given.
    void Accept() override;

    TEdit* oCodigo = nullptr;
    TEdit* oNombre = nullptr;
    TComboBox* oTipo = nullptr;
};

}  // namespace tallyra
