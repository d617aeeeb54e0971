// The automation rules of the bank import: the page that lists them
// (TFldBancosAuto, "Automatismos bancarios") with their priorities moved up
// and down, renumbered (TFrmPrioridades), duplicated, copied to another
// company (TFrmBancosAutoExport), exported to and imported from XML; and
// the rule form (TFrmBancosAuto): the selection criteria, the two accounts
// and descriptions of a direct rule, the script of a script rule with the
// movement's fields and the sample scripts at hand. What they decide lives
// in reglas.h, reglasxml.h and mantreglas.h.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "banks/mantreglas.h"
#include "framework/dataset.h"
#include "masterdata/paginas.h"
#include "shell/frminput.h"

class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;

namespace tallyra {

class CuentaConNombre;
class TComboBox;
class TEdit;
class TMemo;
class TNumEdit;
class TReport;
class TSpinner;

class TFldBancosAuto : public TFldMaestro {
    Q_OBJECT
public:
    static constexpr int kHelpId = 103050;

    explicit TFldBancosAuto(QWidget* parent = nullptr);
    ~TFldBancosAuto() override;
    void CreateForm() override;
    void SetOptionLists() override;

    void AddRecord() override;
    void EditRecord() override;
    void DeleteRecord() override;
    std::unique_ptr<TReport> Informe() override;
    void Report(int nTipo) { Listado(nTipo); }

    // "&Reorganizar prioridades".
    void Prioridad();
    // "Exportar a otra e&mpresa".
    void Exportar();
    void ExportarXML();
    void ImportarXML();
    void Duplicar();
    // The page stays while a rule is being edited.
    bool FormClose();
    // "Subir prioridad" and "Bajar prioridad": the current rule swaps its
    // priority with the rule shown above (below) it.
    void BtnUpPriorClick() { mueve(-1); }
    void BtnDnPriorClick() { mueve(1); }

    // The file dialogs; tests answer them.
    std::function<std::string()> EligeFicheroExportar;
    std::function<std::string()> EligeFicheroImportar;

    DataSet oRSBancosAuto{"BancosAuto"};
    bool lOnEdit = false;
    QToolButton* oBtnUpPrior = nullptr;
    QToolButton* oBtnDnPrior = nullptr;

private:
    void mueve(int paso);
    void localiza(const std::string& alias);
};

class TFrmBancosAuto : public TFormInput {
    Q_OBJECT
public:
    TFrmBancosAuto(QWidget* owner, DataSet* ds);
    ~TFrmBancosAuto() override;
    void CreateForm() override;
    void InitDCValues() override;
    bool PreAppend() override;
    bool PreEdit() override;
    // "Aceptar": the checks in their order, the first failure told with the
    // focus on its field.
    void Accept() override;
    void BtnOkClick() { Accept(); }
    // "&Guardar ahora": the checks, then the rule is saved and stays open.
    void BtnSaveClick();
    // What the fields hold, as the checks read it.
    ReglaTecleada Tecleada() const;
    // A value field follows its operator; the direct group follows the type.
    void Habilita();
    // The split button's item: "oRegistro:" + the field's name at the cursor.
    void InsertaCampo(const std::string& item);
    // "Prototipo Apunte" and "Prototipo Factura" append their sample script.
    void Prototipo(const char* nombre);
    // "Campos de combinación para descripción del apunte".
    void CamposCombinacion();

    TEdit* oAlias = nullptr;
    TEdit* oNombre = nullptr;
    TComboBox* oTipo = nullptr;
    TSpinner* oPrioridad = nullptr;
    QTabWidget* oTabs = nullptr;
    TComboBox* oCptoComun = nullptr;
    TEdit* oCptoPropio = nullptr;
    TEdit* oEntidad = nullptr;
    TEdit* oOficina = nullptr;
    TEdit* oCuenta = nullptr;
    TComboBox* oOperacion = nullptr;
    TComboBox* oImporteOp = nullptr;
    TNumEdit* oImporte = nullptr;
    TComboBox* oDocumentoOp = nullptr;
    TNumEdit* oDocumento = nullptr;
    TComboBox* oReferencia1Op = nullptr;
    TNumEdit* oReferencia1 = nullptr;
    TComboBox* oReferencia2Op = nullptr;
    TEdit* oReferencia2 = nullptr;
    TComboBox* oComentario1Op = nullptr;
    TEdit* oComentario1 = nullptr;
    TComboBox* oComentario2Op = nullptr;
    TEdit* oComentario2 = nullptr;
    QGroupBox* oGrpDirecto = nullptr;
    TEdit* oContraDebe = nullptr;
    QPushButton* oBtnDebe = nullptr;
    QLineEdit* oNomDebe = nullptr;
    TEdit* oDescripDebe = nullptr;
    TEdit* oContraHaber = nullptr;
    QPushButton* oBtnHaber = nullptr;
    QLineEdit* oNomHaber = nullptr;
    TEdit* oDescripHaber = nullptr;
    TMemo* oScript = nullptr;
    QToolButton* oBtnRegistro = nullptr;
    QPushButton* oBtnApunte = nullptr;
    QPushButton* oBtnFactura = nullptr;
    QPushButton* oBtnCombinacion = nullptr;
    QPushButton* oBtnSave = nullptr;
    QPushButton* oBtnCancel = nullptr;

private:
    QWidget* campoDe(RevisionRegla::Campo c) const;
    std::unique_ptr<CuentaConNombre> oDebe_, oHaber_;
};

// "Reorganización de prioridades": the step between the renumbered priorities.
class TFrmPrioridades : public TForm {
    Q_OBJECT
public:
    static constexpr int kHelpId = 103052;
    explicit TFrmPrioridades(QWidget* owner = nullptr);
    void CreateForm() override;
    int Paso() const;

    TSpinner* oValor = nullptr;
    QPushButton* oBtnOk = nullptr;
    QPushButton* oBtnCancel = nullptr;
};

// "Exportación de automatismos bancarios": rules of the page copied into
// another company's file.
class TFrmBancosAutoExport : public TForm {
    Q_OBJECT
public:
    static constexpr int kHelpId = 103053;
    // `reglas`: the page's rules (the dialog lists a copy of their alias and name).
    explicit TFrmBancosAutoExport(QWidget* owner = nullptr, const DataSet* reglas = nullptr);
    void CreateForm() override;
    // The aliases selected.
    std::vector<std::string> Elegidas() const;
    void BtnOkClick();

    TComboBox* oEmpresa = nullptr;
    QTreeWidget* oReglas = nullptr;
    QPushButton* oBtnTodos = nullptr;
    QPushButton* oBtnNinguno = nullptr;
    QPushButton* oBtnOk = nullptr;
    QPushButton* oBtnCancel = nullptr;

private:
    std::vector<std::pair<std::string, std::string>> reglas_;
};

}  // namespace tallyra
