// The common concept codes of bank statements (TFldConceptosBancos): the
// two-digit codes of the statement standard with their names, which the
// bank rules offer. They can be made the defaults for new companies.
// Their dialog is the standard-descriptions dialog's: a two-digit code and a
// name, under the captions of this page.
#pragma once

#include <memory>

#include "framework/dataset.h"
#include "masterdata/paginas.h"
#include "shell/frminput.h"

namespace tallyra {

class TEdit;
class TReport;

class TFldConceptosBancos : public TFldMaestro {
    Q_OBJECT
public:
    static constexpr int kHelpId = 104020;

    explicit TFldConceptosBancos(QWidget* parent = nullptr);
    void CreateForm() override;
    void SetOptionLists() override { SetBasicOptionLists(true, false); }

    void AddRecord() override;
    void EditRecord() override;
    void DeleteRecord() override;
    void SetDefault() override;
    std::unique_ptr<TReport> Informe() override;
    void Report(int nTipo) { Listado(nTipo); }

    DataSet oRSConceptos{"ConceptosBancarios"};
};

// "Código:" (two digits, zero-filled) and "Nombre:"; "Aceptar" refuses a
// code 00 and, when adding, a code already among the page's rows.
class TFrmConceptosBancos : public TFormInput {
    Q_OBJECT
public:
    TFrmConceptosBancos(QWidget* owner, DataSet* ds);
    void CreateForm() override;
    bool PreAppend() override;
    bool PreEdit() override;
    void Accept() override;

    TEdit* oCodigo = nullptr;
    TEdit* oNombre = nullptr;
};

}  // namespace tallyra
