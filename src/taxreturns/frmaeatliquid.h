// The model editor (TFrmAeatLiquid) and its field dialog
// (TFrmAeatLiqCampos). The editor edits one version of a model: its header
// row of Modelos, its fields on ten pages (page 0 the file's main record,
// pages 1 to 9 inserted into it) and its pre- and post-calculation scripts.
// The fields live in the editor until OK (saved with the header in one
// transaction) or "&Guardar ahora" (the fields alone, in their own).
#pragma once

#include <QPointer>
#include <string>
#include <vector>

#include "shell/frminput.h"
#include "taxreturns/modelosdef.h"

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace tallyra {

class TBrowse;
class TCheckBox;
class TComboBox;
class TEdit;
class TNumEdit;
class TSpinner;

class TFrmAeatLiquid : public TFormInput {
    Q_OBJECT
public:
    TFrmAeatLiquid(QWidget* owner, DataSet* ds);
    void CreateForm() override;

    void InitDCValues() override;
    bool PreAppend() override;
    bool PreEdit() override;
    // The fields rewritten inside the save's transaction.
    bool PostEdit() override;
    void Accept() override;

    // The page shown (0 to 9) and its data set.
    int Pagina() const;
    void SetPagina(int p);
    DataSet& PaginaActual() { return paginas.Pagina(Pagina()); }

    // Row operations of the current page.
    void Insertar();
    void InsertarCopia();
    void Editar();
    void Borrar();
    void Subir();
    void Bajar();
    void InsertarSeccion();
    void ImportarDePagina(int origen);
    // "&Guardar ahora": the fields alone, in a transaction of their own.
    bool GuardarAhora();
    void ImportarXml();
    void ImportarDefecto();

    std::int64_t Modelo() const;
    double Version() const;
    bool EsExportable() const;
    int Origen() const;  // 1 invoices, 2 withholdings

    PaginasModelo paginas;

    TNumEdit* oModelo = nullptr;
    TNumEdit* oVersion = nullptr;
    TEdit* oNombre = nullptr;
    TComboBox* oOrigen = nullptr;
    TCheckBox* oExportable = nullptr;
    TCheckBox* oInactivo = nullptr;
    QTabWidget* oTabs = nullptr;
    QSpinBox* oPagina = nullptr;
    TBrowse* oBrwCampos = nullptr;
    QPushButton* oBtnInsertar = nullptr;
    QPushButton* oBtnEditar = nullptr;
    QPushButton* oBtnBorrar = nullptr;
    QPushButton* oBtnSubir = nullptr;
    QPushButton* oBtnBajar = nullptr;
    QToolButton* oBtnImportarPagina = nullptr;
    QPushButton* oBtnSeccion = nullptr;
    QPlainTextEdit* oPreCalc = nullptr;
    QPlainTextEdit* oPostCalc = nullptr;
    QPushButton* oBtnXml = nullptr;
    QPushButton* oBtnGuardar = nullptr;
    QPushButton* oBtnDefecto = nullptr;

private:
    void actualizaBotones();
    void muestraColumnasExportacion();
    void menuPaginas();
};

class TFrmAeatLiqCampos : public TFormInput {
    Q_OBJECT
public:
    // Works on the editor's current page.
    TFrmAeatLiqCampos(TFrmAeatLiquid* editor, DataSet* ds);
    void CreateForm() override;

    void InitDCValues() override;
    bool PreAppend() override;
    bool PreEdit() override;
    void Accept() override;

    // Appends a member of the script interface to the calculation.
    void EligeMiembro(int index);
    // The members offered for the model's data origin.
    static std::vector<std::string> Miembros(int origen);

    TEdit* oNombre = nullptr;
    TNumEdit* oCasilla = nullptr;
    TComboBox* oTipo = nullptr;
    TCheckBox* oVisible = nullptr;
    TCheckBox* oEditable = nullptr;
    TCheckBox* oObligatorio = nullptr;
    TNumEdit* oLongitud = nullptr;
    TEdit* oValorFijo = nullptr;
    QPlainTextEdit* oValores = nullptr;
    QComboBox* oMiembros = nullptr;
    QPlainTextEdit* oCalculo = nullptr;
    TSpinner* oCalcOrden = nullptr;

private:
    void cargaMemos();
    void tipoElegido();
    QPointer<TFrmAeatLiquid> editor_;
};

}  // namespace tallyra
