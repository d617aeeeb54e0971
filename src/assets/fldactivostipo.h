// The asset types page (TFldActivosTipo, "Tipos de activos") and dialog
// (TFrmActivosTipo): the official amortization types with their family,
// maximum coefficient and period, and the accounts their yearly entries
// post to (expense debited, accumulated amortization credited). A type used
// by an asset is kept; the page's rows can be made the defaults for new
// companies. The family is bound to its code in the family catalogue.
#pragma once

#include <vector>

#include "assets/activos.h"
#include "masterdata/fldcatalogo.h"
#include "shell/frminput.h"

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace tallyra {

class TComboBox;
class TEdit;
class TNumEdit;

class TFldActivosTipo : public TFldCatalogo {
    Q_OBJECT
public:
    static constexpr int kHelpId = 104040;
    explicit TFldActivosTipo(QWidget* parent = nullptr);

protected:
    std::vector<BrowseColumn> Columnas() override;
    void ColumnasListado(TReport& rep) override;
    std::unique_ptr<TFormInput> Dialogo() override;
    std::optional<std::string> NoBorrable() override;

private:
    std::vector<FamiliaActivo> familias_;
};

class TFrmActivosTipo : public TFormInput {
    Q_OBJECT
public:
    TFrmActivosTipo(QWidget* owner, DataSet* ds);
    void CreateForm() override;
    bool PreAppend() override;
    bool PreEdit() override;
    void Accept() override;
    // The amortization values and accounts only for the families that amortize.
    void CambiaFamilia();

    std::vector<FamiliaActivo> aFamilias;
    TNumEdit* oCodigo = nullptr;
    TEdit* oNombre = nullptr;
    TComboBox* oFamilia = nullptr;
    QGroupBox* oGbValores = nullptr;
    TNumEdit* oCoefMax = nullptr;
    TNumEdit* oPerMax = nullptr;
    QGroupBox* oGbCuentas = nullptr;
    TEdit* oCuentaDot = nullptr;
    QPushButton* oBtnCuentaDot = nullptr;
    TEdit* oCuentaAcum = nullptr;
    QPushButton* oBtnCuentaAcum = nullptr;
    // The names of the accounts, beside their codes.
    QLineEdit* oNomCuentaDot = nullptr;
    QLineEdit* oNomCuentaAcum = nullptr;

private:
    int familia() const;
    // An account field left: widened, looked up (the selector when no account
    // answers), its name shown; emptied name for an unknown code.
    void saleCuenta(TEdit* cuenta, QLineEdit* nombre);
    void eligeCuenta(TEdit* cuenta, QLineEdit* nombre);
    void muestraNombres();
};

}  // namespace tallyra
