// The upgrade wizard of the server database (its work is
// mariadbactualiza.h's): a note, the upgrade with its state and progress,
// and the result. It cannot be closed while the upgrade runs.
#pragma once

#include <memory>
#include <string>

#include "framework/form.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QTextBrowser;

namespace tallyra {

class ActualizacionServidor;
class TMariaDbContaServicios;
class TProgressBar;

class TFrmActualizaMariaDB : public TForm {
    Q_OBJECT
public:
    explicit TFrmActualizaMariaDB(TMariaDbContaServicios& srv, QWidget* owner = nullptr);
    ~TFrmActualizaMariaDB() override;
    void CreateForm() override;

    void BtnAnteriorClick();
    void BtnSiguienteClick();
    int Pagina() const;
    ActualizacionServidor& logica() { return *act_; }
    // The upgrade ran and ended well.
    bool lExito = false;

    QStackedWidget* oPaginas = nullptr;
    QPushButton* oBtnAnterior = nullptr;
    QPushButton* oBtnSiguiente = nullptr;
    QLabel* oEstado = nullptr;
    TProgressBar* oBarra = nullptr;
    QTextBrowser* oResultado = nullptr;

private:
    void muestra(int pagina);
    bool cerrar();
    std::unique_ptr<ActualizacionServidor> act_;
};

// Shows the wizard on the main window: true when the upgrade ended well;
// otherwise false with the reason in `error`.
bool ACTUALIZAMARIADB(TMariaDbContaServicios& srv, std::string& error);

}  // namespace tallyra
