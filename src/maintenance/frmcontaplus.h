// The Conta Plus import wizard (TFrmContaPlus): four pages - the company of
// the Conta Plus installation, the check of its ledger, the check of its
// journal with the two VAT mapping grids, and the import with its options -
// with "Anterior" and "Siguiente" ("Terminar" on the last page, "Cerrar"
// once the import ran). Each "Siguiente" validates its page first. The work
// is the logic's (contaplus.h); the wizard refuses to close while the import
// runs.
#pragma once

#include <memory>

#include "framework/form.h"
#include "maintenance/contaplus.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace tallyra {

class TProgressBar;

class TFrmContaPlus : public TForm {
    Q_OBJECT
    std::unique_ptr<ImportacionContaPlus> imp_;

public:
    static constexpr int kHelpId = 505020;

    explicit TFrmContaPlus(TContaServicios& srv, QWidget* owner = nullptr);
    ~TFrmContaPlus() override;
    void CreateForm() override;

    void BtnAnteriorClick();
    void BtnSiguienteClick();
    // The folder field was left, or a folder chosen: the companies are read.
    void LeeCarpeta();
    void ComprobarMayor();
    void ComprobarDiario();
    int Pagina() const;

    ImportacionContaPlus& logica() { return *imp_; }
    // The grids' rows as mapping rows (what "Comprobar" takes).
    std::vector<MapeoIva> Mapeo(QTableWidget* grid) const;
    // Adds a row to a grid (rate, surcharge, VAT type; 0 "Sin asignar").
    void AddFilaIva(QTableWidget* grid, double iva, double rec, std::int64_t tipo);

    QStackedWidget* oPaginas = nullptr;
    QLabel* oTitulo = nullptr;
    QPushButton* oBtnAnterior = nullptr;
    QPushButton* oBtnSiguiente = nullptr;
    // 1
    QLineEdit* oCarpeta = nullptr;
    QPushButton* oBtnCarpeta = nullptr;
    QListWidget* oEmpresas = nullptr;
    // 2
    QPushButton* oBtnMayor = nullptr;
    QLabel* oImgMayor = nullptr;
    TProgressBar* oBarMayor = nullptr;
    QPlainTextEdit* oLogMayor = nullptr;
    // 3
    QPushButton* oBtnDiario = nullptr;
    QLabel* oImgDiario = nullptr;
    TProgressBar* oBarDiario = nullptr;
    QTableWidget* oIvaSop = nullptr;
    QTableWidget* oIvaRep = nullptr;
    QPlainTextEdit* oLogDiario = nullptr;
    // 4
    TProgressBar* oBarImporta = nullptr;
    QComboBox* oDiario = nullptr;
    QCheckBox* oBorrar = nullptr;
    QPlainTextEdit* oLogImporta = nullptr;

private:
    void muestra(int pagina);
    bool valida(int pagina);
    void importa();
    void resultado(QLabel* imagen, int check);
    QWidget* grid(QWidget* padre, const QString& titulo, QTableWidget*& tabla, const Rows& tipos);
    void gridCambiado();

    bool terminado_ = false;
    bool cargando_ = false;  // the grids are being filled, not edited
};

}  // namespace tallyra
