// The engine's script headers come before Qt's (which defines "slots").
#include "taxreturns/taeatmodelo.h"
#include "taxreturns/frmaeatmodelo.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <filesystem>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/controls.h"
#include "framework/progressbar.h"
#include "framework/qtext.h"
#include "services/contaservicios.h"
#include "shell/settings.h"
#include "taxreturns/expvalor.h"
#include "taxreturns/modelosui.h"
#include "taxreturns/runmodelo.h"

namespace tallyra {

namespace {

// A script value counts as true when it is a logical holding true; any other value counts as true
// when its numeric value is not zero. The value is read after deref().
bool logico(const Value& v) {
    const Value& x = v.deref();
    return x.isLogical() ? x.asLogical() : valorNumerico(x) != 0;
}

}  // namespace

TFrmAeatModelo::TFrmAeatModelo(QWidget* parent) : TForm(parent) {
    // The boxes are printed or exported, never stored: no work to keep.
    lWatchAll = false;
    SetCaption(ansi(u8"Edición modelo Aeat"));
    nHelpId = 201050;
}

// Only the fixed frame is built here: a title band with the toolbar over a scroll area that takes
// all the extra height. The field rows go into the scroll area later, from Construye.
void TFrmAeatModelo::CreateForm() {
    auto* v = new QVBoxLayout(this);
    auto* banda = new QFrame(this);
    banda->setFrameShape(QFrame::StyledPanel);
    auto* bl = new QVBoxLayout(banda);
    oTitulo = new QLabel(banda);
    QFont f = oTitulo->font();
    f.setBold(true);
    oTitulo->setFont(f);
    bl->addWidget(oTitulo);
    auto* barra = new QHBoxLayout;
    oBtnRecalcular = new QPushButton(QStringLiteral("&Recalcular"), banda);
    oBtnValidar = new QPushButton(QStringLiteral("&Validar"), banda);
    oBtnExportar = new QPushButton(QStringLiteral("&Exportar"), banda);
    oBtnImprimir = new QPushButton(QStringLiteral("&Imprimir"), banda);
    oBtnSalir = new QPushButton(QStringLiteral("&Salir"), banda);
    // With autoDefault off, none of the toolbar buttons becomes the dialog's default, so Enter
    // pressed in a box does not start a recalculation or an export.
    for (QPushButton* b : {oBtnRecalcular, oBtnValidar, oBtnExportar, oBtnImprimir, oBtnSalir}) {
        b->setAutoDefault(false);
        barra->addWidget(b);
    }
    barra->addStretch();
    bl->addLayout(barra);
    v->addWidget(banda);
    oScroll = new QScrollArea(this);
    oScroll->setWidgetResizable(true);
    v->addWidget(oScroll, 1);
    resize(860, 640);
    connect(oBtnRecalcular, &QPushButton::clicked, this, [this] { Calcular(); });
    connect(oBtnValidar, &QPushButton::clicked, this, [this] { Check(); });
    connect(oBtnExportar, &QPushButton::clicked, this, [this] { Exportar(); });
    connect(oBtnImprimir, &QPushButton::clicked, this, [this] { Imprimir(); });
    // Leaving does not call ActModelo, so values typed since the last recalculation never reach
    // the model.
    connect(oBtnSalir, &QPushButton::clicked, this, [this] { End(kResultCancel); });
}

// Can run more than once. The scroll area destroys its previous widget when a new one is set,
// which would take the old controls with it, so aControles is emptied first and rebuilt from the
// new area.
void TFrmAeatModelo::Construye(TAeatModelo& modelo) {
    EnsureCreated();
    oModelo = &modelo;
    aControles.clear();
    oTitulo->setText(toQString(modelo.Titulo()));
    auto* area = new QWidget;
    auto* g = new QGridLayout(area);
    g->setColumnStretch(0, 3);
    g->setColumnStretch(1, 2);
    int fila = 0;
    // Invisible fields get no row, so grid row and engine row drift apart. With only fields 0 and
    // 2 visible, grid rows 0 and 1 hold c.fila 0 and 2. This is why each Control keeps its engine
    // row.
    for (long f = 0; f < modelo.NumCampos(); ++f) {
        if (!logico(modelo.Campo(f, TAeatModelo::kVisible))) continue;
        int tipo = modelo.TipoCampo(f);
        int largo = static_cast<int>(valorNumerico(modelo.Campo(f, TAeatModelo::kImpLong)));
        auto* etiqueta = new QLabel(toQString(valorComoTexto(modelo.Campo(f, TAeatModelo::kNombre))), area);
        etiqueta->setWordWrap(true);
        g->addWidget(etiqueta, fila, 0);
        Control c;
        c.fila = f;
        std::vector<std::string> lineas = lineasValores(valorComoTexto(modelo.Campo(f, TAeatModelo::kValoresPosibles)));
        // Only decides right alignment: types 2 and up are shown as numbers.
        bool numero = tipo >= 2;
        // Each row gets one of three controls. An editable field with a list of possible values
        // gets a combo of those lines. Any other editable field gets a numeric edit when
        // pictureCasilla yields a picture for its type and length, and a plain edit otherwise. A
        // field that is not editable gets a grey read-only line.
        if (logico(modelo.Campo(f, TAeatModelo::kEditable)) && !lineas.empty()) {
            c.lista = new QComboBox(area);
            for (const std::string& l : lineas) c.lista->addItem(toQString(l));
            c.widget = c.lista;
        } else if (logico(modelo.Campo(f, TAeatModelo::kEditable))) {
            std::string pic = pictureCasilla(tipo, largo);
            if (!pic.empty()) {
                c.edit = new TNumEdit(area, {}, pic);
            } else {
                auto* e = new TEdit(area);
                if (numero) e->setAlignment(Qt::AlignRight);
                c.edit = e;
            }
            c.widget = c.edit;
        } else {
            c.lectura = new QLineEdit(area);
            c.lectura->setReadOnly(true);
            // What the model calculates shows in grey: only the white fields are typed.
            QPalette gris = c.lectura->palette();
            gris.setColor(QPalette::Base, gris.color(QPalette::Window));
            c.lectura->setPalette(gris);
            if (numero) c.lectura->setAlignment(Qt::AlignRight);
            c.widget = c.lectura;
        }
        // Fills the control and records what it shows before the row is stored. ActModelo later
        // compares against that text.
        muestra(c);
        g->addWidget(c.widget, fila, 1);
        aControles.push_back(c);
        ++fila;
    }
    // The empty stretch row after the last field keeps the rows packed at the top.
    g->setRowStretch(fila, 1);
    oScroll->setWidget(area);
}

void TFrmAeatModelo::Run(TAeatModelo& modelo) {
    Construye(modelo);
    ShowModal();
}

// A linear search over the shown rows, comparing each row's box number with casilla. The first
// match wins. The result is nullptr when there is no model, or when the box is absent or invisible
// and so has no control.
QWidget* TFrmAeatModelo::ControlDe(int casilla) const {
    for (const Control& c : aControles)
        if (oModelo && valorNumerico(oModelo->Campo(c.fila, TAeatModelo::kCasilla)) == casilla) return c.widget;
    return nullptr;
}

// Writes the model's current value into the row's control, whichever kind it is.
void TFrmAeatModelo::muestra(Control& c) {
    const int tipo = oModelo->TipoCampo(c.fila);
    const int largo = static_cast<int>(valorNumerico(oModelo->Campo(c.fila, TAeatModelo::kImpLong)));
    const Value valor = oModelo->Campo(c.fila, TAeatModelo::kValor);
    if (c.lista) {
        std::vector<std::string> lineas;
        for (int i = 0; i < c.lista->count(); ++i) lineas.push_back(fromQString(c.lista->itemText(i)));
        // seleccionLista gives a 1-based position. Anything outside 1..count leaves the combo with
        // no selection. With 3 items, sel 2 selects index 1, while sel 0 or 4 gives -1.
        int sel = seleccionLista(lineas, valor, tipo);
        c.lista->setCurrentIndex(sel >= 1 && sel <= static_cast<int>(lineas.size()) ? sel - 1 : -1);
    } else if (auto* n = dynamic_cast<TNumEdit*>(c.edit)) {
        n->SetValue(valorNumerico(valor));
    } else if (auto* e = dynamic_cast<TEdit*>(c.edit)) {
        e->SetText(valorComoTexto(valor));
    } else if (c.lectura) {
        c.lectura->setText(toQString(textoCasilla(valor, tipo, largo)));
    }
    // Taken from the control after it has been filled, so mostrado is the text as the control
    // formatted it, rounding by the picture included.
    c.mostrado = texto(c);
}

QString TFrmAeatModelo::texto(const Control& c) {
    // A combo with no selection reads as empty, which matches its mostrado, so an untouched blank
    // combo never counts as a change.
    if (c.lista) return c.lista->currentIndex() < 0 ? QString() : c.lista->currentText();
    if (c.edit) return c.edit->text();
    return c.lectura ? c.lectura->text() : QString();
}

void TFrmAeatModelo::ActModelo() {
    if (!oModelo) return;
    // Only what the person changed: a control left as shown holds the
    // model's value already (and a number only as the picture rounds it).
    for (const Control& c : aControles) {
        if (!logico(oModelo->Campo(c.fila, TAeatModelo::kEditable)) || texto(c) == c.mostrado) continue;
        int tipo = oModelo->TipoCampo(c.fila);
        if (c.lista) {
            // Nothing is chosen in the combo, so the model keeps its own value.
            if (c.lista->currentIndex() < 0) continue;
            int largo = static_cast<int>(valorNumerico(oModelo->Campo(c.fila, TAeatModelo::kImpLong)));
            oModelo->SetValor(c.fila, valorDeSeleccion(fromQString(c.lista->currentText()), largo, tipo));
        } else if (auto* n = dynamic_cast<TNumEdit*>(c.edit)) {
            // An empty numeric edit is stored as 0.
            oModelo->SetValor(c.fila, Value::number(n->GetValue().value_or(0)));
        } else if (auto* e = dynamic_cast<TEdit*>(c.edit)) {
            oModelo->SetValor(c.fila, valorTecleado(e->GetText(), tipo));
        }
    }
}

void TFrmAeatModelo::muestraValores() {
    for (Control& c : aControles) muestra(c);
}

bool TFrmAeatModelo::recalcula() {
    ActModelo();
    bool ok;
    {
        TProgressBox caja(this, toQString(ansi(u8"Calculando el modelo...")));
        // The callback captures the progress box by reference. It is cleared before the box goes
        // out of scope at the closing brace, so the model never keeps a callback that points to a
        // destroyed box.
        oModelo->Limite.cancelado = [&caja] { return caja.cancelled(); };
        ok = oModelo->Calculate(true);
        oModelo->Limite.cancelado = nullptr;
    }
    // Every field as the model holds it now: the calculated ones, and the
    // editable ones the recalculation set again.
    muestraValores();
    return ok;
}

// Nothing is recalculated when the person answers no.
void TFrmAeatModelo::Calcular() {
    if (!oModelo) return;
    if (!interaction().yesNo(ansi(u8"A través de este proceso se recalculan todos los campos no editables. ¿Desea "
                                  u8"continuar? "),
                             ""))
        return;
    recalcula();
}

void TFrmAeatModelo::Check() {
    if (!oModelo) return;
    if (!interaction().yesNo(ansi(u8"A través de este proceso se comprueba la validez del modelo. ¿Desea continuar? "),
                             ""))
        return;
    // What is checked is what would be exported: the calculated boxes follow
    // what was typed since the last recalculation. A calculation that failed
    // has said why and is no model to call correct.
    if (!recalcula()) return;
    // An empty text means the model passed the check. Any other text lists the errors.
    std::string errores = oModelo->Check();
    if (errores.empty()) {
        interaction().info("Modelo correcto", "");
        return;
    }
    std::string ruta;
    // The errors go to a file in the desktop folder, which is then opened. If that file cannot be
    // written, the same text is shown in a warning.
    if (escribeCheck(EscritorioAeat::carpeta(), errores, ruta))
        EscritorioAeat::abrirFichero(ruta);
    else
        interaction().warning(errores, "");
}

// The steps run in this order: the model must be exportable, must recalculate and pass the check,
// and a file must be chosen. Then the folder is remembered and the export runs.
void TFrmAeatModelo::Exportar() {
    if (!oModelo) return;
    if (!oModelo->lExportable) {
        interaction().stop(msgNoExportable(), "");
        return;
    }
    // The file holds the boxes as "Validar" checks them, never results
    // older than what was typed.
    if (!recalcula() || !oModelo->Check().empty()) {
        interaction().stop(msgErroresModelo(), "");
        return;
    }
    ProgramSettings ajustes;
    std::string modelo = std::to_string(oModelo->nModelo);
    FileDialogOptions o;
    o.cTitle = "Archivo a exportar";
    o.cFilter = filtroExportacion(oModelo->nModelo);
    o.cDefExt = modelo;
    o.cFolder = ajustes.aeatDirectorio();
    o.cFileName = nombreExportacion(oModelo->srv().Nif(), oModelo->nModelo);
    std::string fichero = EscritorioAeat::guardarComo(o, this);
    if (fichero.empty()) return;
    std::string ruta = fichero;
    // Backslashes become slashes before the parent folder is taken, so a path in Windows form
    // splits correctly. For example, "C:\aeat\x.303" becomes "C:/aeat/x.303", and "C:/aeat" is
    // stored. The folder is saved even if the export that follows fails.
    std::replace(ruta.begin(), ruta.end(), '\\', '/');
    ajustes.setAeatDirectorio(pathToAnsi(ansiToPath(ruta).parent_path()));
    if (oModelo->Export(fichero))
        interaction().info(ansi(u8"Exportación realizada con éxito"), "");
    else
        interaction().warning(ansi(u8"Error en exportación del modelo"), "");
}

void TFrmAeatModelo::Imprimir() {
    if (!oModelo) return;
    // The printout shows the boxes as "Validar" and "Exportar" see them; a
    // calculation that failed has said why and leaves nothing to print.
    if (!recalcula()) return;
    oModelo->Print();
}

}  // namespace tallyra
