// The step-by-step window (TFrmDebug, "Ejecución de procesos: Paso a paso"):
// before each statement of a stepped run it shows the statement's line
// number and text and the running function's variables (public variables,
// then parameters, statics and locals, with their current values), and waits
// in a nested event loop: "Siguiente" runs the statement, "Stop" (or Esc, or
// closing the window) ends the run. Made once per run, hidden between
// statements.
#pragma once

#include <QEventLoop>
#include <string>

#include "core/value.h"
#include "framework/form.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace tallyra::scripting {

class TScrLin;

class TFrmDebug : public TForm {
    Q_OBJECT
public:
    explicit TFrmDebug(QWidget* owner = nullptr);
    void CreateForm() override;

    // Shows the statement (its source line when given, else the statement
    // as compiled) and waits: true for "Siguiente", false to stop.
    bool Paso(TScrLin& linea, int nLinea, const std::string& fuente = {});
    // Shows a statement without waiting (the rows of GetVars: {kind, name, value}).
    void Muestra(int nLinea, const std::string& codigo, const Value& variables);
    // Ends the wait as "Stop" does (also when the page asks the run to stop).
    void Stop();
    void Siguiente();
    bool esperando() const { return loop_.isRunning(); }

    QLabel* oLblLinea = nullptr;
    QPlainTextEdit* oCodigo = nullptr;
    QTableWidget* oVariables = nullptr;
    QPushButton* oBtnSiguiente = nullptr;
    QPushButton* oBtnStop = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QEventLoop loop_;
    bool seguir_ = false;
};

}  // namespace tallyra::scripting
