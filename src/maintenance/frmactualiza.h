// The upgrade wizard (TFrmActualiza): four pages - the important note, the
// companies that need the upgrade, the upgrade itself with its progress,
// and the report - with "Abortar"/"Anterior" and "Siguiente"/"Salir". The
// work is the upgrade's logic (actualiza.h); the wizard only shows it and
// refuses to close while it runs.
#pragma once

#include <memory>
#include <string>

#include "framework/form.h"
#include "maintenance/actualiza.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTreeWidget;

namespace tallyra {

class TContaServicios;
class TProgressBar;

class TFrmActualiza : public TForm {
    Q_OBJECT
    // First: the members below refer into it.
    std::unique_ptr<Actualizacion> act_;
    TContaServicios& srv_;

public:
    TFrmActualiza(TContaServicios& srv, QWidget* owner = nullptr);
    ~TFrmActualiza() override;
    void CreateForm() override;

    // The buttons: "Abortar" / "Anterior", and "Siguiente" / "Salir".
    void BtnAnteriorClick();
    void BtnSiguienteClick();
    // The page shown (0 to 3).
    int Pagina() const;

    Actualizacion& logica() { return *act_; }
    // The logic's members under the wizard's names.
    int& nEmpresas;
    std::string& cError;
    bool& lWorking;

    QStackedWidget* oPaginas = nullptr;
    QPushButton* oBtnAnterior = nullptr;
    QPushButton* oBtnSiguiente = nullptr;
    QTreeWidget* oLista = nullptr;    // the companies that need the upgrade
    QTreeWidget* oTrabajo = nullptr;  // the same while they are upgraded
    QLabel* oEstado = nullptr;        // the second page's status
    QLabel* oProceso = nullptr;       // the third page's status
    TProgressBar* oBarra = nullptr;

private:
    void muestra(int pagina);
    void llenaLista();
    void llenaTrabajo();
    void marca(std::size_t fila);
    bool cerrar();

    bool tercera_ = false;  // the third page was reached
};

// The wizard on the main window: true when it ended with OK; otherwise
// false with its error text in the message.
bool ACTUALIZA(TContaServicios& srv, std::string& mensaje);

}  // namespace tallyra
