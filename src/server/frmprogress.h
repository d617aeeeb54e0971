// The small window the server variant's transfers show while they run: a
// text ("Importando ..." until told otherwise) over a progress bar.
#pragma once

#include <string>

#include "framework/form.h"
#include "server/mariadbcontaservicios.h"

class QLabel;

namespace tallyra {

class TProgressBar;

class TFrmProgress : public TForm, public VentanaProgreso {
    Q_OBJECT
public:
    explicit TFrmProgress(QWidget* owner = nullptr);
    void CreateForm() override;

    void setText(const std::string& texto) override;
    void setMaximum(int maximum) override;
    void setValue(int value) override;

    QLabel* oTexto = nullptr;
    TProgressBar* oBarra = nullptr;
};

}  // namespace tallyra
