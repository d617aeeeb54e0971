// The data verification and repair dialog (TFrmRepara): the six checks of
// the open company's fiscal year shown as steps with their images (running,
// nothing found, something found), the choice of rebuilding the balances
// anyway, the log of what was found opened in the desktop's editor. The
// checks are the repair's logic (repara.h); the dialog refuses to close
// while they run.
#pragma once

#include <array>
#include <memory>

#include "framework/form.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace tallyra {

class Reparacion;

class TFrmRepara : public TForm {
    Q_OBJECT
public:
    static constexpr int kHelpId = 5040;
    static constexpr std::size_t kPasos = 6;

    explicit TFrmRepara(QWidget* owner = nullptr);
    ~TFrmRepara() override;
    void CreateForm() override;

    // "Iniciar" runs the six steps and becomes "Salir".
    void BtnIniciarClick();
    // "Errores": writes Repara.log and opens it.
    void BtnErroresClick();

    bool lWorking = false;
    std::string cErrorLog() const;

    // The state shown by each step's image: hidden, running, nothing found, found.
    enum class Estado { Oculto, Trabajando, Correcto, Aviso };
    Estado EstadoPaso(int paso) const { return estados_[static_cast<std::size_t>(paso)]; }

    std::array<QLabel*, kPasos> oImagen{};
    std::array<QLabel*, kPasos> oPaso{};
    QCheckBox* oForzar = nullptr;
    QPushButton* oBtnErrores = nullptr;
    QPushButton* oBtnIniciar = nullptr;

private:
    void estado(int paso, Estado e);

    std::unique_ptr<Reparacion> rep_;
    std::array<Estado, kPasos> estados_{};
    bool terminado_ = false;
};

}  // namespace tallyra
