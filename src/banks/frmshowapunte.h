// The entry window (TFrmShowApunte, "Mostrar apunte"): the lines of an
// entry or invoice a bank rule produced, read-only, with the selected
// line's account name and balance, and a single "Cerrar". SHOWAPUNTE shows
// one modally; scripts call it too.
#pragma once

#include <memory>

#include "framework/dataset.h"
#include "framework/form.h"

class QLabel;
class QPushButton;

namespace tallyra {

class Object;
class TBrowse;

class TFrmShowApunte : public TForm {
    Q_OBJECT
public:
    static constexpr int kHelpId = 103057;
    explicit TFrmShowApunte(QWidget* owner = nullptr);
    void CreateForm() override;
    // The object's lines.
    void Muestra(const Object* objeto);

    DataSet oRsLineas{"Lineas"};
    TBrowse* oBrwLineas = nullptr;
    QLabel* oNomCta = nullptr;
    QLabel* oSdoCta = nullptr;
    QPushButton* oBtnCerrar = nullptr;

private:
    void muestraCuenta();
};

// Shows the lines of an entry or invoice modally over `owner`.
void SHOWAPUNTE(const std::shared_ptr<Object>& objeto, QWidget* owner = nullptr);

}  // namespace tallyra
