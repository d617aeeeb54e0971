// The table import and export dialog (TFrmImpExp): the page "Importar" (the
// tables, the format, what to do with rows that exist, the file) and the
// page "Exportar" (the tables in export order, the format, one file or one
// per table), the log of the process, the layout print and "Iniciar", which
// reads "Cancelar" while a process runs. The work is the logic's
// (impexp.h); the dialog refuses to close while it runs.
#pragma once

#include <memory>

#include "framework/form.h"
#include "maintenance/impexp.h"

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace tallyra {

class TFrmImpExp : public TForm {
    Q_OBJECT
    // First: the references below point into it.
    std::unique_ptr<ImpExp> ie_;

public:
    static constexpr int kHelpId = 5000;

    explicit TFrmImpExp(QWidget* owner = nullptr);
    ~TFrmImpExp() override;
    void CreateForm() override;

    // "Iniciar": the import or the export of the visible page; while one
    // runs, "Cancelar".
    void BtnIniciarClick();
    // "Imprimir diseño de tablas": the layout of every table, in the preview.
    void BtnDisenoClick();

    ImpExp& logica() { return *ie_; }
    bool& lWorking;
    bool& lCancel;

    // The ticked tables of a list, in its order.
    std::vector<std::string> Marcadas(QListWidget* lista) const;

    QTabWidget* oPaginas = nullptr;
    // Importar
    QListWidget* oTablasImp = nullptr;
    QPushButton* oBtnImpTodas = nullptr;
    QPushButton* oBtnImpNinguna = nullptr;
    QRadioButton* oImpXml = nullptr;
    QRadioButton* oImpTxt = nullptr;
    QRadioButton* oActualizar = nullptr;
    QRadioButton* oDescartar = nullptr;
    QRadioButton* oCancelar = nullptr;
    QLineEdit* oFicheroImp = nullptr;
    QPushButton* oBtnFicheroImp = nullptr;
    // Exportar
    QListWidget* oTablasExp = nullptr;
    QPushButton* oBtnExpTodas = nullptr;
    QPushButton* oBtnExpNinguna = nullptr;
    QPushButton* oBtnSubir = nullptr;
    QPushButton* oBtnBajar = nullptr;
    QRadioButton* oExpXml = nullptr;
    QRadioButton* oExpTxt = nullptr;
    QRadioButton* oUnico = nullptr;
    QRadioButton* oPorTabla = nullptr;
    QLineEdit* oFicheroExp = nullptr;
    QPushButton* oBtnFicheroExp = nullptr;
    QLineEdit* oCarpetaExp = nullptr;
    QPushButton* oBtnCarpetaExp = nullptr;
    // Proceso
    QPlainTextEdit* oLog = nullptr;
    QPushButton* oBtnDiseno = nullptr;
    QPushButton* oBtnIniciar = nullptr;

private:
    void importa();
    void exporta();
    void trabajando(bool si);
    void salida();
    void mueve(int paso);
    // The file to import (open dialog) or to export into (save dialog).
    void eligeFichero(bool importar);
    void eligeCarpetaExp();
    std::vector<std::string> tablas_;
};

}  // namespace tallyra
