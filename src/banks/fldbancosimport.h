// The bank-movements page (TFldBancosImport, "Importación de registros
// bancarios"): the movements of a Norma 43 file not posted yet, each with
// the rule found for it, its state as a light (red: no rule, yellow: needs
// correction, green: ready), the entry or invoice its rule built, what
// failed and the rule's script; resolving a movement by hand, and posting
// the first movement of the list. What it decides is ImportacionBancaria's.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "banks/bancos.h"
#include "banks/importacion.h"
#include "shell/frmfolder.h"

class QLabel;
class QPlainTextEdit;
class QStatusBar;
class QTabWidget;
class QToolButton;

namespace tallyra {

class TBrowse;
class TProgressBar;
class TReport;

class TFldBancosImport : public TFormFolder {
    Q_OBJECT
public:
    static constexpr int kHelpId = 103046;
    enum Pestana { kDatos, kApunte, kErrores, kAutomatismo };

    explicit TFldBancosImport(QWidget* parent = nullptr);
    ~TFldBancosImport() override;
    void CreateForm() override;
    void SetOptionLists() override;

    // "&Abrir archivo": the statement import dialog, then the rule search.
    void CargaArchivo();
    // "&Buscar automatismos" (or over the current movement only).
    void BuscaAuto(bool soloActual = false);
    // "&Quitar Auto." (with `buscar`, searched again) and "&Quitar automatismos".
    void BorrarAuto(bool buscar = false);
    void BorrarAutoTodos();
    // "&Resolver" (also the page's edit action).
    void BtnResuelve();
    void EditRecord() override { BtnResuelve(); }
    // "Importar": posts the first movement.
    void BtnImporta();
    // "Crear Auto." and "&Editar Auto.": the rule wizard on the current movement.
    void NuevoAutomatismo();
    void EditaAutomatismo();
    void BtnEditAutom() { EditaAutomatismo(); }
    // The account statement of the line shown on the entry's tab.
    void BtnExtractoClick();
    // "&Eliminar registro".
    void DeleteRecord() override;
    void PrintReport() override { Report(1); }
    void PreviewReport() override { Report(2); }
    void ExcelReport() override { Report(3); }
    void Report(int nTipo);
    std::unique_ptr<TReport> Informe();

    // The current movement's details into the tabs and the bar.
    void Muestra();

    // The statement import dialog (tests answer it): true with the movements
    // loaded into the data set.
    std::function<bool(DataSet& movimientos, CargaBancaria& carga)> DialogoImportacion;
    // The manual resolution dialog (tests answer it).
    std::function<std::shared_ptr<Object>(std::shared_ptr<Object> copia)> ResolucionManual;

    std::unique_ptr<ImportacionBancaria> oImport;
    TBrowse* oBrwLineas = nullptr;     // the object's lines
    DataSet oRsLineas{"Lineas"};
    QToolButton* oBtnImporta = nullptr;
    QToolButton* oBtnResuelve = nullptr;
    QToolButton* oBtnEditAuto = nullptr;
    QToolButton* oBtnQuitaAuto = nullptr;
    QToolButton* oBtnCreaAuto = nullptr;
    QLabel* oLblBanco = nullptr;
    QLabel* oLblSaldo = nullptr;
    QTabWidget* oTabs = nullptr;
    QPlainTextEdit* oConcepto1 = nullptr;
    QPlainTextEdit* oConcepto2 = nullptr;
    QPlainTextEdit* oErrores = nullptr;
    QPlainTextEdit* oScript = nullptr;
    QLabel* oNomCta = nullptr;
    QLabel* oSdoCta = nullptr;
    QToolButton* oBtnExtracto = nullptr;
    QStatusBar* oStatus = nullptr;
    QLabel* oLblDiario = nullptr;
    TProgressBar* oProgreso = nullptr;

private:
    // The rule wizard on the current movement: a new rule, or its rule.
    void asistente(bool alta);
    void muestraLineas();
    void muestraCuenta();
    void muestraBarra();
    void ocupado(bool si);
    bool buscando() const;
    // Runs `paso` (which may run rules' scripts) under the progress box
    // whose "Cancelar" stops the script under way; `paso` gets the box's bar.
    void conCancelar(const std::string& texto, const std::function<void(Progress*)>& paso);
};

}  // namespace tallyra
