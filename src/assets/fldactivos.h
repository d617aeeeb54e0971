// The assets page (TFldActivos, "Activos"), the asset dialog (TFrmActivos)
// and the dialog of the year's amortization entries (TFrmActivosDot).
//
// The page lists the assets, adds, edits and deletes them (an asset with
// posted rows is kept), prints the asset list grouped by type, opens the
// user process that builds the assets summary for the annual report, and
// posts or undoes the fiscal year's amortization entries. The dialog edits
// an asset on five pages ("Amortización", "Tabla", "Baja", "Observaciones",
// "Nota importante") over its own copy of the amortization table, which it
// computes by the asset's method and saves with the asset's row in one
// transaction; what it decides is FichaActivo's (activos.h).
#pragma once

#include <QLineEdit>
#include <memory>
#include <vector>

#include "assets/activos.h"
#include "framework/browseedit.h"
#include "framework/dataset.h"
#include "framework/form.h"
#include "framework/treport.h"
#include "shell/frmfolder.h"
#include "shell/frminput.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace tallyra {

class TComboBox;
class TDateEdit;
class TEdit;
class TMemo;
class TNumEdit;
class TProgressBar;
class TRadioGroup;

class TFldActivos : public TFormFolder {
    Q_OBJECT
public:
    static constexpr int kHelpId = 2030;
    explicit TFldActivos(QWidget* parent = nullptr);

    void CreateForm() override;
    void SetOptionLists() override;
    void AddRecord() override;
    void EditRecord() override;
    void DeleteRecord() override;
    void PrintReport() override { Listado(1); }
    void PreviewReport() override { Listado(2); }
    void ExcelReport() override { Listado(3); }
    // The asset list to the printer (1), the preview (2) or the spreadsheet (3).
    void Listado(int nTipo);
    // The asset list over the rows of ListadoActivos (kept in oRSListado);
    // null when there is nothing to print.
    std::unique_ptr<TReport> Informe();
    // "Resumen para Memoria": the user process of the assets summary.
    void ResumenMemoria();
    // The fiscal year's amortization entries, and their undo.
    void Dotacion();
    void AnularDotacion();

    DataSet oRSActivos{"Activos"};
    std::unique_ptr<DataSet> oRSListado;
};

// The amortization table's grid: a posted row is not edited (told).
class TablaCuotas : public TEditBrowse {
    Q_OBJECT
public:
    using TEditBrowse::TEditBrowse;
    // Before the user edits a row: false keeps the row as it is.
    std::function<bool(int row)> bPuedeEditar;

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
};

class TFrmActivos : public TFormInput {
    Q_OBJECT
public:
    TFrmActivos(QWidget* owner, DataSet* ds);
    ~TFrmActivos() override;
    void CreateForm() override;
    bool PreAppend() override;
    bool PreEdit() override;
    // The checks and questions, then the save while the dialog still shows.
    void Accept() override;
    bool Save() override;
    // The table's unposted rows, in the asset's transaction.
    bool PostEdit() override;
    // Refreshes the totals after the grid's edits.
    void WMFenwix(long value) override;

    // "Cálcular".
    void Calcula();
    // The type list changed (the user's choice).
    void CambiaTipo();
    void CalculaTotales();
    // The table page's buttons.
    void AddCuota();
    void EditCuota();
    void DelCuota();
    // The removal date set or cleared.
    void CambiaBaja();

    // The fields as typed.
    DatosActivo Datos() const;
    FichaActivo& Ficha() { return *ficha_; }

    std::unique_ptr<DataSet> oRsTipos;
    QLineEdit* oCodigo = nullptr;
    TDateEdit* oFechaCompra = nullptr;
    TEdit* oNombre = nullptr;
    TNumEdit* oValorCompra = nullptr;
    TNumEdit* oValorResidual = nullptr;
    QLineEdit* oAmortizado = nullptr;
    TComboBox* oTipo = nullptr;
    QLineEdit* oTextoTipo = nullptr;
    QTabWidget* oPaginas = nullptr;
    QGroupBox* oGbMetodo = nullptr;
    TRadioGroup* oMetodo = nullptr;
    TNumEdit* oAnios = nullptr;
    QLineEdit* oRango = nullptr;
    TNumEdit* oHorasDia = nullptr;
    QLineEdit* oCoef = nullptr;
    QPushButton* oBtnCalcular = nullptr;
    QWidget* oPagTabla = nullptr;
    TablaCuotas* oGrid = nullptr;
    QPushButton* oBtnAdd = nullptr;
    QPushButton* oBtnEdit = nullptr;
    QPushButton* oBtnDel = nullptr;
    QLineEdit* oDiferencia = nullptr;
    QCheckBox* oChkBaja = nullptr;
    TDateEdit* oFechaBaja = nullptr;
    TNumEdit* oValorBaja = nullptr;
    QLineEdit* oValorActual = nullptr;
    TMemo* oMotivoBaja = nullptr;
    TMemo* oObserv = nullptr;

private:
    class Vigia;
    void aplicaTipo(const FichaActivo::EstadoTipo& e);
    void abreFicha();
    void enfoca(QWidget* campo);
    void enfoca(CampoActivo campo);
    void muestraBaja();
    void muestraCoef(double coef);
    // A new row typed: its days default to a whole year.
    void completaCuota();
    // Writes the row being typed; false when it cannot be.
    bool postCuota();
    std::unique_ptr<FichaActivo> ficha_;
    std::unique_ptr<Vigia> vigia_;
    std::int64_t tipoAplicado_ = 0;
    bool guardado_ = false;
};

class TFrmActivosDot : public TForm {
    Q_OBJECT
public:
    static constexpr int kHelpId = 2030;
    explicit TFrmActivosDot(QWidget* parent = nullptr);
    void CreateForm() override;
    // "Aceptar": the date checked again, then the posting.
    void BtnOkClick();
    // Leaving the date: outside the fiscal year it keeps the focus.
    bool ValidaFecha();

    TDateEdit* oFecha = nullptr;
    TProgressBar* oBarra = nullptr;
    QPushButton* oBtnOk = nullptr;
    QPushButton* oBtnCancel = nullptr;
};

}  // namespace tallyra
