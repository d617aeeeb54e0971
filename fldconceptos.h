// The standard descriptions page (TFldConceptos) and dialog (TFrmConceptos):
// texts under a two-digit code (01 to 99) offered while journal lines are
// typed. A code typed as 7 is stored as 07.
#pragma once

#include "masterdata/fldcatalogo.h"
#include "shell/frminput.h"

namespace tallyra {

class TEdit;

class TFldConceptos : public TFldCatalogo {
    Q_OBJECT
public:
    static constexpr int kHelpId = 104010;
    explicit TFldConceptos(QWidget* parent = nullptr);

protected:
    std::vector<BrowseColumn> Columnas() override;
    void ColumnasListado(TReport& rep) override;
    std::unique_ptr<TFormInput> Dialogo() override;
};

class TFrmConceptos : public TFormInput {
    Q_OBJECT
public:
    TFrmConceptos(QWidget* owner, DataSet* ds);
    void CreateForm() override;
    // The code must be worth more than 0 and, for a new description, be new;
    // it is stored zero-filled.
    void Accept() override;

    TEdit* oCodigo = nullptr;
    TEdit* oNombre = nullptr;
};

}  // namespace tallyra
