// The payment methods page (TFldFormasDePago) and dialog (TFrmFormasDePago):
// how an invoice is collected or paid (the share in cash, up to three
// deferred instalments and when they fall due, whether they are commercial
// bills of the portfolio) and the type of effect the remittances select.
// The split itself is calculaVencimientos (instalments.h).
#pragma once

#include "masterdata/fldcatalogo.h"
#include "shell/frminput.h"

namespace tallyra {

class TCheckBox;
class TComboBox;
class TEdit;
class TNumEdit;
class TSpinner;

class TFldFormasDePago : public TFldCatalogo {
    Q_OBJECT
public:
    static constexpr int kHelpId = 104050;
    explicit TFldFormasDePago(QWidget* parent = nullptr);
    // Over every method with its type of effect (ListadoFormasDePago).
    std::unique_ptr<TReport> Informe() override;

protected:
    std::vector<BrowseColumn> Columnas() override;
    void ColumnasListado(TReport&) override {}
    std::unique_ptr<TFormInput> Dialogo() override;
    std::optional<std::string> NoBorrable() override;
    std::string AvisoBorrar() override;
};

class TFrmFormasDePago : public TFormInput {
    Q_OBJECT
public:
    TFrmFormasDePago(QWidget* owner, DataSet* ds);
    void CreateForm() override;
    bool PreAppend() override;
    // The code and the agency key must be given; a new code, new.
    void Accept() override;

    TNumEdit* oCodigo = nullptr;
    TEdit* oClaveHacienda = nullptr;
    TEdit* oNombre = nullptr;
    TComboBox* oTipo = nullptr;
    TSpinner* oVencimientos = nullptr;
    TNumEdit* oDesplazamiento = nullptr;
    TNumEdit* oIntervalo = nullptr;
    TSpinner* oEntrada = nullptr;
    TNumEdit* oDespMax = nullptr;
    TNumEdit* oDiaPago[3] = {};
    TCheckBox* oEfectoComercial = nullptr;
    TCheckBox* oEfectoGirado = nullptr;
    QPushButton* oBtnCancel = nullptr;

private:
    // An empty code or key: a beep and the focus back in it.
    bool exige(QWidget* campo, bool vacio);
};

}  // namespace tallyra
