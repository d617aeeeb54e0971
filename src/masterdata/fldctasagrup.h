// The grouping accounts page (TFldCtasAgrup) and its dialog (TFrmCtasAgrup):
// the codes of one to six digits that group the accounts (an account's first
// three digits must name one) and name the lines of the trial balances.
#pragma once

#include "masterdata/fldcatalogo.h"
#include "shell/frminput.h"

namespace tallyra {

class TComboBox;
class TEdit;

class TFldCtasAgrup : public TFldCatalogo {
    Q_OBJECT
public:
    static constexpr int kHelpId = 103000;
    explicit TFldCtasAgrup(QWidget* parent = nullptr);

protected:
    std::vector<BrowseColumn> Columnas() override;
    void ColumnasListado(TReport& rep) override;
    std::unique_ptr<TFormInput> Dialogo() override;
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
