// The entry page (TFldAsiento): a new journal entry typed line by line, or
// an existing one edited, with the account of the current line, running
// totals, the entry's labels, and "Aceptar" once the entry balances. The
// rules are EditorAsiento's; the page binds its grid to the entry object's
// own lines and shows what the rules answer. A new entry saved leaves the
// page ready for the next one; an existing one saved closes it. In bank mode
// (inside the manual resolution of a bank movement) "Aceptar" hands a copy
// of the entry to the hosting dialog instead of saving.
#pragma once

#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "entries/editorasiento.h"
#include "entries/paginasapuntes.h"
#include "framework/dataset.h"
#include "shell/frmfolder.h"
#include "shell/windowfuncs.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace tallyra {

class TComboBox;
class TDateEdit;
class TEditBrowse;

class TFldAsiento : public TFormFolder, public EntryEditor, public PaginaDesdeBancos, private DataSetObserver {
    Q_OBJECT
public:
    static constexpr int kHelpId = 201010;
    // The grid's columns.
    enum Columna { kColCuenta, kColDescrip, kColTipo, kColImporte };

    explicit TFldAsiento(QWidget* parent = nullptr);
    ~TFldAsiento() override;
    void CreateForm() override;
    void SetOptionLists() override;
    // The deferred recalculation after a line was written (1) or deleted (0).
    void WMFenwix(long value) override;
    // Lines written, deleted or being typed that the entry has not saved.
    bool HasUnsavedChanges() const override;

    // Opening: a new entry (in that journal and date; an empty date is today
    // in the fiscal year), an existing one, or one for a bank movement. False
    // when the page could not open it (it closes; the user was told why).
    bool Alta(const std::string& diario = "1", std::int32_t fecha = kEmptyDay);
    bool Edit(std::int64_t asiento);
    bool EditAsiento(std::int64_t asiento) override { return Edit(asiento); }
    bool DesdeBancos(const MovimientoBanco& m, std::shared_ptr<TAsientoContable> asiento = nullptr);
    // Bank mode: the hosting dialog takes the copy, or is cancelled.
    std::function<void(std::shared_ptr<TAsientoContable>)> OnBancoAceptar;
    std::function<void()> OnBancoCancelar;
    // The same for the bank import's dialog, which knows the page by name:
    // an entry given is edited, anything else starts a new one.
    bool AbreDesdeBancos(const MovimientoBanco& m, std::shared_ptr<Object> objeto) override;

    // Lines: add at the end, edit the current one, delete it.
    void AddRecord() override;
    void EditRecord() override;
    void DeleteRecord() override;
    void PrintReport() override { Report(1); }
    void PreviewReport() override { Report(2); }
    void ExcelReport() override { Report(3); }
    void Report(int tipo);
    void VerExtracto();

    void BtnOkClick();
    void BtnCancelClick();
    void ActualizaTotales();
    void ActualizaCuenta();
    void ActualizaDatos() {
        ActualizaTotales();
        ActualizaCuenta();
    }
    // "Desmarcar todas".
    void HypEtiqClick();
    // Leaving the date: inside the window of dates, else the message and the focus stays.
    bool DatFechaExit();

    std::string Diario() const;
    std::int32_t Fecha() const;

    std::unique_ptr<EditorAsiento> oEditor;
    TComboBox* oCboTipo = nullptr;
    TDateEdit* oDatFecha = nullptr;
    QLabel* oNomCta = nullptr;
    QLabel* oSdoCta = nullptr;
    QLabel* oEdAsiento = nullptr;
    QLabel* oLblProbable = nullptr;
    TEditBrowse* oGrid = nullptr;  // the page's grid (oBrowse)
    QTreeWidget* oTreeEtiq = nullptr;
    QLabel* oHypEtiq = nullptr;
    QLabel* oDebe = nullptr;
    QLabel* oHaber = nullptr;
    QLabel* oDiferencia = nullptr;
    QPushButton* oBtnOk = nullptr;
    QPushButton* oBtnCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dataSetPosted(DataSet&, long fila) override;
    void columnas();
    void muestraNumero();
    void muestraCuenta(const Value& nombre, const Value& saldo);
    void enlazaLineas();
    // Enter in the journal and date moves on to the next control.
    bool siguienteControl(QObject* watched, QEvent* event);
    // A blank new row being left for another row is simply dropped.
    bool filaNuevaVacia(int filaDestino) const;
};

}  // namespace tallyra
