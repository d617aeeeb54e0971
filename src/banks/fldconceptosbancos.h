// The common concept codes of bank statements (TFldConceptosBancos): the
// two-digit codes of the statement standard with their names, which the
// bank rules offer; a catalogue page that can make them the defaults for
// new companies. Their dialog is the standard descriptions' one under the
// captions of this page.
#pragma once

#include "masterdata/fldcatalogo.h"
#include "masterdata/fldconceptos.h"

namespace tallyra {

class TFldConceptosBancos : public TFldCatalogo {
    Q_OBJECT
public:
    static constexpr int kHelpId = 104020;
    explicit TFldConceptosBancos(QWidget* parent = nullptr);
    void Report(int nTipo) { Listado(nTipo); }

protected:
    std::vector<BrowseColumn> Columnas() override;
    void ColumnasListado(TReport& rep) override;
    std::unique_ptr<TFormInput> Dialogo() override;
};

// The standard descriptions' dialog with the captions "Alta de conceptos
// bancarios" and "Edición de conceptos bancarios". The standard names are
// longer than a description: the name takes what its column holds, so that
// editing a code never cuts its name.
class TFrmConceptosBancos : public TFrmConceptos {
    Q_OBJECT
public:
    TFrmConceptosBancos(QWidget* owner, DataSet* ds);
    void CreateForm() override;
    bool PreAppend() override;
    bool PreEdit() override;
};

}  // namespace tallyra
