/*
 * Builds and drives the dialog that the account and third-party selectors share. CreateForm lays
 * out the tool bar, the range list and a read-only grid bound to the subclass's modelo() dataset,
 * and wires each button to the same action its key reaches through Tecla. A lookup calls reinicia
 * to clear filters, range and order, then filtro to seed the filter boxes, then muestra to show
 * the dialog modally. The lookup counts as chosen only on kResultOk with a current row. srv_ is
 * set by the subclass; until then DSRefresh does nothing.
 */
#include "masterdata/frmselector.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/browse.h"
#include "framework/qtext.h"
#include "masterdata/selectores.h"

namespace tallyra {

namespace {

// Makes an auto-raised tool button whose tooltip and accessible name are the same text. The text
// also shows on the button only when conTexto is set; otherwise the standard icon stands alone.
QToolButton* boton(QWidget* parent, QStyle::StandardPixmap icono, const std::string& texto, bool conTexto = false) {
    auto* b = new QToolButton(parent);
    b->setIcon(parent->style()->standardIcon(icono));
    b->setToolTip(toQString(texto));
    b->setAccessibleName(toQString(texto));
    if (conTexto) {
        b->setText(toQString(texto));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    b->setAutoRaise(true);
    return b;
}

}  // namespace

TFrmSelector::TFrmSelector(QWidget* owner) : TForm(owner) {
    // A selector keeps nothing: its filters and range only look.
    lWatchAll = false;
    setSizeGripEnabled(true);
    setModal(true);
}

void TFrmSelector::CreateForm() {
    auto* v = new QVBoxLayout(this);
    auto* barra = new QHBoxLayout;
    oBtnPrimero = boton(this, QStyle::SP_MediaSkipBackward, "Primero");
    oBtnAnterior = boton(this, QStyle::SP_MediaSeekBackward, "Anterior");
    oBtnSiguiente = boton(this, QStyle::SP_MediaSeekForward, "Siguiente");
    oBtnUltimo = boton(this, QStyle::SP_MediaSkipForward, ansi(u8"Último"));
    oBtnAnadir = boton(this, QStyle::SP_FileDialogNewFolder, ansi(u8"Añadir (Ins)"));
    oBtnRefrescar = boton(this, QStyle::SP_BrowserReload, "Refrescar (F5)");
    for (QToolButton* b : {oBtnPrimero, oBtnAnterior, oBtnSiguiente, oBtnUltimo, oBtnAnadir, oBtnRefrescar})
        barra->addWidget(b);
    barra->addSpacing(12);
    barra->addWidget(new QLabel(QStringLiteral("Rango:"), this));
    oRango = new QComboBox(this);
    // The combo items follow the model's ranges in order, so combo index i is range i+1. SetRango
    // and the currentIndexChanged handler below both rely on that offset of one.
    for (const std::string& r : modelo().Rangos()) oRango->addItem(toQString(r));
    oRango->setToolTip(toQString(textoRango()));
    barra->addWidget(oRango);
    barra->addSpacing(12);
    oBtnSeleccionar = boton(this, QStyle::SP_DialogApplyButton, "Seleccionar cuenta (Intro)");
    oBtnSalir = boton(this, QStyle::SP_DialogCancelButton, "Salir sin seleccionar ninguna cuenta (Esc)");
    oBtnFiltros = boton(this, QStyle::SP_DialogResetButton, "Eliminar actuales filtros de columna (F3)");
    for (QToolButton* b : {oBtnSeleccionar, oBtnSalir, oBtnFiltros}) barra->addWidget(b);
    botones(barra);
    barra->addStretch(1);
    v->addLayout(barra);

    oBrowse = new TBrowse(this);
    // The grid is bound to the dataset before columnas() runs, because the subclass columns are
    // built against that dataset.
    oBrowse->SetDataSet(&modelo().ds);
    columnas();
    oBrowse->SetReadOnly(true);
    oBrowse->SetRecordSelector(false);
    oBrowse->SetFilterBar(true);
    oBrowse->horizontalHeader()->setSectionsMovable(false);
    oBrowse->setContextMenuPolicy(Qt::NoContextMenu);
    oBrowse->OnDblClick = [this] { Seleccionar(); };
    oBrowse->OnKeyDown = [this](int key, Qt::KeyboardModifiers m) { return Tecla(key, m); };
    v->addWidget(oBrowse, 1);
    resize(620, 480);

    // The lambdas keep a reference to the model's dataset, which in both shown subclasses is a
    // member (oModelo) living as long as the dialog.
    DataSet& ds = modelo().ds;
    connect(oBtnPrimero, &QToolButton::clicked, this, [&ds] { ds.GoTop(); });
    connect(oBtnAnterior, &QToolButton::clicked, this, [&ds] { ds.Skip(-1); });
    connect(oBtnSiguiente, &QToolButton::clicked, this, [&ds] {
        // Next stops on the last record. When RecNo equals RecCount no skip is made, so this
        // button never moves the pointer past the end.
        if (ds.RecNo() < ds.RecCount()) ds.Skip(1);
    });
    connect(oBtnUltimo, &QToolButton::clicked, this, [&ds] { ds.GoBottom(); });
    connect(oBtnAnadir, &QToolButton::clicked, this, [this] { Insert(); });
    connect(oBtnRefrescar, &QToolButton::clicked, this, [this] { DSRefresh(); });
    connect(oBtnSeleccionar, &QToolButton::clicked, this, [this] { Seleccionar(); });
    connect(oBtnSalir, &QToolButton::clicked, this, [this] { End(kResultCancel); });
    connect(oBtnFiltros, &QToolButton::clicked, this, [this] { QuitaFiltros(); });
    // Combo index 0 is range 1. SetRango moves the combo under a QSignalBlocker, so its own
    // setCurrentIndex does not come back through this handler.
    connect(oRango, &QComboBox::currentIndexChanged, this, [this](int i) { SetRango(i + 1); });
}

void TFrmSelector::Seleccionar() {
    DataSet& ds = modelo().ds;
    // On an empty list or past the last row there is nothing to choose: the code beeps and the
    // dialog stays open.
    if (ds.RecCount() == 0 || ds.Eof()) {
        interaction().beep();
        return;
    }
    End(kResultOk);
}

void TFrmSelector::QuitaFiltros() { oBrowse->ClearColumnFilters(); }

void TFrmSelector::DSRefresh() {
    // Before the first lookup sets srv_, F5 reloads nothing.
    if (srv_) modelo().Recarga(*srv_);
}

void TFrmSelector::SetRango(int rango) {
    // When the model refuses the range, the combo is left as it is. Otherwise the combo follows,
    // with its signal blocked so currentIndexChanged does not call SetRango again.
    if (!modelo().SetRango(rango)) return;
    QSignalBlocker block(oRango);
    oRango->setCurrentIndex(rango - 1);
}

bool TFrmSelector::Tecla(int key, Qt::KeyboardModifiers modifiers) {
    // Keypad keys count as plain keys, so keypad Enter acts like Return. Any other modifier (Ctrl,
    // Alt, Shift) makes the key fall through unused.
    modifiers &= ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier) return false;
    // Keys typed into a box of the filter bar reach here when the box does not use them.
    // Only this grid's own filter boxes count: while the window is becoming
    // active the focus may still be on the field of the form that opened it.
    QWidget* foco = QApplication::focusWidget();
    const bool enFiltro = qobject_cast<QLineEdit*>(foco) != nullptr && oBrowse->horizontalHeader()->isAncestorOf(foco);
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (enFiltro) {
                // The filter typed applies now, and the grid takes the keys again.
                auto* h = static_cast<FilterHeader*>(oBrowse->horizontalHeader());
                // Every filter box is read, not only the focused one, so all filters typed but not
                // yet applied take effect together.
                std::vector<QString> textos = h->filterTexts();
                for (int i = 0; i < static_cast<int>(textos.size()); ++i)
                    oBrowse->SetColumnFilter(i, fromQString(textos[i]));
                oBrowse->setFocus();
            } else {
                Seleccionar();
            }
            return true;
        case Qt::Key_Insert: Insert(); return true;
        case Qt::Key_F3: QuitaFiltros(); return true;
        case Qt::Key_F5: DSRefresh(); return true;
        case Qt::Key_A:
        case Qt::Key_S: {
            // In a filter box, A and S are letters being typed, so they pass through.
            if (enFiltro) return false;
            // A steps back and S steps forward. For example, A from range 1 gives 0 and beeps; S
            // from the last range goes past the count and beeps too.
            int siguiente = modelo().Rango() + (key == Qt::Key_A ? -1 : 1);
            if (siguiente < 1 || siguiente > static_cast<int>(modelo().Rangos().size()))
                interaction().beep();
            else
                SetRango(siguiente);
            return true;
        }
        default: return false;
    }
}

void TFrmSelector::keyPressEvent(QKeyEvent* e) {
    int k = e->key();
    // Only F3, F5 and Insert are taken here, through Tecla. A combination with modifiers makes
    // Tecla return false and reaches TForm's handling.
    if ((k == Qt::Key_F3 || k == Qt::Key_F5 || k == Qt::Key_Insert) && Tecla(k, e->modifiers())) {
        e->accept();
        return;
    }
    TForm::keyPressEvent(e);
}

void TFrmSelector::reinicia() {
    // Filters are cleared, the range goes back to 1, the model is reset, and column -1 removes the
    // sort indicator so the grid shows the model's own order.
    QuitaFiltros();
    SetRango(1);
    modelo().Reinicia();
    oBrowse->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
}

bool TFrmSelector::muestra() {
    // The dialog is re-enabled and the grid focused on each show.
    setEnabled(true);
    oBrowse->setFocus();
    // Closing with OK is not enough: the dataset must also still be on a row.
    return ShowModal() == kResultOk && !modelo().ds.Eof();
}

void TFrmSelector::filtro(int columna, const std::string& texto) {
    // An empty text leaves the box untouched instead of setting an empty filter.
    if (!texto.empty()) oBrowse->SetColumnFilter(columna, texto);
}

}  // namespace tallyra
