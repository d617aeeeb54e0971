// The settings dialog (TFrmConfig): form scaling, the printer of all
// reports, report shading and auto-refresh of pages, taken from and given
// back to the main window; the settings file is written when the program
// ends. The database-server tab belongs to the server variant and is shown
// disabled.
#pragma once

#include "framework/form.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;
class QTabWidget;

namespace tallyra {

class TFrmConfig : public TForm {
    Q_OBJECT
public:
    explicit TFrmConfig(QWidget* owner = nullptr);
    void CreateForm() override;
    // Copies the values into the main window and selects the printer.
    void Aceptar();

    bool lConnectError = false;
    QTabWidget* oFolder = nullptr;
    QSlider* oSlider = nullptr;
    QLabel* oLblEscala = nullptr;
    // Shown while a scale below 100 % is chosen: the program shows it at 100 %.
    QLabel* oLblMinimo = nullptr;
    QCheckBox* oChkAuto = nullptr;
    QComboBox* oCbxPrinter = nullptr;
    QCheckBox* oChkPijama = nullptr;
    QCheckBox* oChkRefresh = nullptr;
};

}  // namespace tallyra
