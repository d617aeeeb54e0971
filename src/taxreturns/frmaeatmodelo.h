// The boxes form of a model being run (TFrmAeatModelo): one row per visible
// field with its name and its value (an edit or a list for what the user
// types, read-only text for what the model calculates), and the toolbar to
// recalculate, check, export, print and leave. What is typed reaches the
// engine through ActModelo before each of those; checking, exporting and
// printing recalculate first, so they see the boxes the file would hold.
#pragma once

#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "framework/form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace tallyra {

class TAeatModelo;

class TFrmAeatModelo : public TForm {
    Q_OBJECT
public:
    explicit TFrmAeatModelo(QWidget* parent = nullptr);
    void CreateForm() override;

    // Builds the rows of the model's visible fields and shows the form modally.
    void Run(TAeatModelo& modelo);
    // Builds the rows without showing the form (the run shows it).
    void Construye(TAeatModelo& modelo);
    void ActModelo();
    void Calcular();
    void Check();
    void Exportar();
    void Imprimir();

    TAeatModelo* oModelo = nullptr;
    QLabel* oTitulo = nullptr;
    QPushButton* oBtnRecalcular = nullptr;
    QPushButton* oBtnValidar = nullptr;
    QPushButton* oBtnExportar = nullptr;
    QPushButton* oBtnImprimir = nullptr;
    QPushButton* oBtnSalir = nullptr;
    QScrollArea* oScroll = nullptr;

    // The control of each row of the form, by field row of the engine (0-based).
    struct Control {
        long fila = 0;
        QWidget* widget = nullptr;
        QComboBox* lista = nullptr;
        QLineEdit* edit = nullptr;
        QLineEdit* lectura = nullptr;
        // The text shown from the model: the person changed the field when it differs.
        QString mostrado;
    };
    std::vector<Control> aControles;
    QWidget* ControlDe(int casilla) const;

private:
    // What "Recalcular" does once the person said yes: the typed values to
    // the model, the calculation that keeps them, every field shown again.
    // False when the calculation failed.
    bool recalcula();
    void muestra(Control& c);
    void muestraValores();
    static QString texto(const Control& c);
};

}  // namespace tallyra
