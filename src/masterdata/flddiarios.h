// The journals page (TFldDiarios) and dialog (TFrmDiarios): the codes of one
// digit or upper-case letter that entries carry. The system's own journals
// (opening, closing, amortization, regularization) are neither edited nor
// deleted; the user's are deleted even when entries use them.
#pragma once

#include "masterdata/fldcatalogo.h"

namespace tallyra {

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
    std::string AvisoBorrar() override;
};

// "Código:" is one digit or upper-case letter.
class TFrmDiarios : public TFrmCodigoNombre {
    Q_OBJECT
public:
    TFrmDiarios(QWidget* owner, DataSet* ds);
    // The code must be given and, for a new journal, new among the page's rows.
    std::optional<std::string> CompruebaCodigo() override;
};

}  // namespace tallyra
