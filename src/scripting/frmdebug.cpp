// The engine's headers come before Qt's, whose "slots" keyword is a macro.
#include "scripting/tscrfun.h"
#include "scripting/tscript.h"
#include "scripting/programfunctions.h"
#include "scripting/frmdebug.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/text.h"
#include "framework/qtext.h"

namespace tallyra::scripting {

// Shows one statement of a stepped run at a time and holds the run until the person answers. Paso
// fills the window through Muestra (line label, source text, one row per variable), shows and
// raises it with "Siguiente" focused, then blocks in loop_ while window messages keep flowing.
// Siguiente, Stop, Esc and closing the window all quit that loop, and the seguir_ value each sets
// before quitting becomes Paso's answer. Muestra calls EnsureCreated, so the widgets exist before
// it writes to them.
TFrmDebug::TFrmDebug(QWidget* owner) : TForm(owner) {
    // The step window keeps nothing.
    lWatchAll = false;
    SetCaption(ansi(u8"Ejecución de procesos: Paso a paso"));
    nHelpId = 4040;
    resize(620, 480);
}

void TFrmDebug::CreateForm() {
    auto* v = new QVBoxLayout(this);
    oLblLinea = new QLabel(toQString(ansi(u8"Número de línea:")), this);
    v->addWidget(oLblLinea);
    auto* gCodigo = new QGroupBox(toQString(ansi(u8"Código fuente")), this);
    auto* vc = new QVBoxLayout(gCodigo);
    oCodigo = new QPlainTextEdit(gCodigo);
    oCodigo->setReadOnly(true);
    oCodigo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    oCodigo->setMaximumHeight(70);
    vc->addWidget(oCodigo);
    v->addWidget(gCodigo);
    auto* gVars = new QGroupBox(QStringLiteral("Variables"), this);
    auto* vv = new QVBoxLayout(gVars);
    oVariables = new QTableWidget(0, 3, gVars);
    oVariables->setHorizontalHeaderLabels({QStringLiteral("Tipo"), QStringLiteral("Nombre"), QStringLiteral("Valor")});
    oVariables->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    oVariables->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    oVariables->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    oVariables->verticalHeader()->setVisible(false);
    oVariables->setEditTriggers(QAbstractItemView::NoEditTriggers);
    oVariables->setSelectionBehavior(QAbstractItemView::SelectRows);
    vv->addWidget(oVariables);
    v->addWidget(gVars, 1);
    auto* h = new QHBoxLayout;
    h->addStretch(1);
    oBtnSiguiente = new QPushButton(QStringLiteral("Siguiente"), this);
    oBtnSiguiente->setDefault(true);
    oBtnStop = new QPushButton(QStringLiteral("Stop"), this);
    h->addWidget(oBtnSiguiente);
    h->addWidget(oBtnStop);
    v->addLayout(h);
    connect(oBtnSiguiente, &QPushButton::clicked, this, [this] { Siguiente(); });
    connect(oBtnStop, &QPushButton::clicked, this, [this] { Stop(); });
}

void TFrmDebug::Muestra(int nLinea, const std::string& codigo, const Value& variables) {
    EnsureCreated();
    oLblLinea->setText(toQString(ansi(u8"Número de línea: ") + std::to_string(nLinea)));
    oCodigo->setPlainText(toQString(codigo));
    // Anything that is not an array gives zero rows, which also clears the previous statement's
    // table.
    const std::vector<Value>* filas = variables.isArray() ? &variables.items() : nullptr;
    oVariables->setRowCount(filas ? static_cast<int>(filas->size()) : 0);
    xbase::Engine& e = programScripts().engine();
    for (int i = 0; filas && i < static_cast<int>(filas->size()); ++i) {
        const Value& f = (*filas)[static_cast<std::size_t>(i)];
        // A row that is not an array of at least three values keeps its cells empty: setRowCount
        // already made the row, and no item is set for it.
        if (!f.isArray() || f.items().size() < 3) continue;
        for (int c = 0; c < 3; ++c) {
            // Kind and name are shown as plain text, while the value goes through consoleText with
            // the engine, so it reads as the console would print it.
            std::string t = c < 2 ? f.items()[static_cast<std::size_t>(c)].asText()
                                  : consoleText(e, f.items()[static_cast<std::size_t>(c)]);
            oVariables->setItem(i, c, new QTableWidgetItem(toQString(t)));
        }
    }
}

bool TFrmDebug::Paso(TScrLin& linea, int nLinea, const std::string& fuente) {
    // Without a running function there are no variables, and the empty Value gives an empty table.
    Value vars = linea.oFunction ? linea.oFunction->GetVars() : Value();
    Muestra(nLinea, fuente.empty() ? linea.cLine : fuente, vars);
    if (!isVisible()) Show();
    raise();
    activateWindow();
    oBtnSiguiente->setFocus();
    // Cleared before waiting, so a loop ended by anything other than Siguiente (Stop, Esc or
    // close) answers false.
    seguir_ = false;
    loop_.exec();
    return seguir_;
}

void TFrmDebug::Siguiente() {
    seguir_ = true;
    // A click outside a wait only changes seguir_, which the next Paso resets before it waits.
    if (loop_.isRunning()) loop_.quit();
}

void TFrmDebug::Stop() {
    seguir_ = false;
    if (loop_.isRunning()) loop_.quit();
}

void TFrmDebug::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        Stop();
        e->accept();
        return;
    }
    TForm::keyPressEvent(e);
}

void TFrmDebug::closeEvent(QCloseEvent* e) {
    // Closing the window during a wait ends the run instead of leaving Paso blocked in its loop.
    Stop();
    TForm::closeEvent(e);
}

}  // namespace tallyra::scripting
