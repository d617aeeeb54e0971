// The journals page (TFldDiarios) and dialog (TFrmDiarios): the codes of one
// digit or upper-case letter that entries carry. The system's own journals
// (opening, closing, amortization, regularization) are neither edited nor
// deleted; the user's are deleted even when entries use them.
#pragma once

#include "masterdata/fldcatalogo.h"
#include "shell/frminput.h"

namespace tallyra {

class TEdit;

class TFldDiarios : public TFldCatalogo {
    Q_OBJECT
public:
    static constexpr int kHelpId = 104030;
    explicit TFldDiarios(QWidget* parent = nullptr);

protected:
    std::vector<BrowseColumn> Columnas() override;
    void ColumnasListado(TReport& rep) override;
    std::unique_ptr<TFormInput> Dialogo() override;
    std::optional<std::string> NoEditable() override;
    std::optional<std::string> NoBorrable() override;
};

class TFrmDiarios : public TFormInput {
    Q_OBJECT
public:
    TFrmDiarios(QWidget* owner, DataSet* ds);
    void CreateForm() override;
    // The code must be given and, for a new journal, new among the page's rows.
    void Accept() override;

    TEdit* oCodigo = nullptr;
    TEdit* oNombre = nullptr;
};

}  // namespace tallyra
