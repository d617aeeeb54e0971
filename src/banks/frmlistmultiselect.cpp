/*
 * Builds and drives the check-list dialog. The constructor picks the owner window and the size,
 * CreateForm lays out a one-column tree with its four buttons, and AddItem fills the tree with
 * checkable rows. Checked and SetChecked then read and write each row's tick by index. SELRECS
 * runs the whole sequence for a list of lines: it creates the dialog, adds every line ticked, and
 * shows it modally. Only on Aceptar does it copy each row's tick into the caller's vector, in the
 * order the lines were given.
 */
#include "banks/frmlistmultiselect.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/text.h"
#include "framework/qtext.h"
#include "shell/frmmainmaster.h"

namespace tallyra {

// The dialog is parented to the owner's top-level window, or to the window mainForm returns when
// there is no owner.
TFrmListMultiSelect::TFrmListMultiSelect(QWidget* owner) : TForm(owner ? owner->window() : mainForm()) {
    // A selection keeps nothing.
    lWatchAll = false;
    nHelpId = kHelpId;
    setMinimumSize(450, 300);
    setSizeGripEnabled(true);
}

void TFrmListMultiSelect::CreateForm() {
    auto* v = new QVBoxLayout(this);
    oTree = new QTreeWidget(this);
    oTree->setHeaderHidden(true);
    oTree->setRootIsDecorated(false);
    oTree->setItemsExpandable(false);
    oTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    oTree->setAllColumnsShowFocus(true);
    oTree->setColumnCount(1);
    v->addWidget(oTree, 1);
    auto* h = new QHBoxLayout;
    oBtnTodos = new QPushButton(QStringLiteral("&Todos"), this);
    oBtnNinguno = new QPushButton(QStringLiteral("&Ninguno"), this);
    oBtnOk = new QPushButton(QStringLiteral("&Aceptar"), this);
    oBtnCancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    // These buttons never become default on focus, so Enter keeps confirming through Aceptar
    // wherever the focus is.
    for (QPushButton* b : {oBtnTodos, oBtnNinguno, oBtnCancel}) b->setAutoDefault(false);
    oBtnOk->setDefault(true);
    h->addWidget(oBtnTodos);
    h->addWidget(oBtnNinguno);
    h->addStretch(1);
    h->addWidget(oBtnOk);
    h->addWidget(oBtnCancel);
    v->addLayout(h);
    connect(oBtnTodos, &QPushButton::clicked, this, [this] { Todos(); });
    connect(oBtnNinguno, &QPushButton::clicked, this, [this] { Ninguno(); });
    connect(oBtnOk, &QPushButton::clicked, this, [this] { End(kResultOk); });
    connect(oBtnCancel, &QPushButton::clicked, this, [this] { End(kResultCancel); });
    // The space bar ticks the current line, as a click on its box does.
    connect(oTree, &QTreeWidget::itemActivated, this, [](QTreeWidgetItem* it) {
        it->setCheckState(0, it->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
}

void TFrmListMultiSelect::Clear() {
    // oTree stays null until CreateForm builds it, so the form is created before the tree is
    // touched.
    EnsureCreated();
    oTree->clear();
}

void TFrmListMultiSelect::AddItem(const std::string& texto, bool marcado) {
    EnsureCreated();
    auto* it = new QTreeWidgetItem(oTree, {toQString(texto)});
    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
    it->setCheckState(0, marcado ? Qt::Checked : Qt::Unchecked);
    // The first row added becomes current, so keyboard use starts on it.
    if (oTree->topLevelItemCount() == 1) oTree->setCurrentItem(it);
}

int TFrmListMultiSelect::Count() const { return oTree ? oTree->topLevelItemCount() : 0; }

bool TFrmListMultiSelect::Checked(int i) const {
    // An out-of-range index answers false instead of reaching for a missing item.
    return i >= 0 && i < Count() && oTree->topLevelItem(i)->checkState(0) == Qt::Checked;
}

void TFrmListMultiSelect::SetChecked(int i, bool marcado) {
    if (i >= 0 && i < Count()) oTree->topLevelItem(i)->setCheckState(0, marcado ? Qt::Checked : Qt::Unchecked);
}

void TFrmListMultiSelect::Todos() {
    for (int i = 0; i < Count(); ++i) SetChecked(i, true);
}

void TFrmListMultiSelect::Ninguno() {
    for (int i = 0; i < Count(); ++i) SetChecked(i, false);
}

bool SELRECS(const std::vector<std::string>& lineas, std::vector<bool>& elegidos, QWidget* owner) {
    TFrmListMultiSelect dlg(owner);
    dlg.SetCaption(ansi(u8"Selecciones los regisros a importar"));
    dlg.EnsureCreated();
    for (const std::string& l : lineas) dlg.AddItem(l, true);
    // On cancel `elegidos` is left exactly as the caller passed it.
    if (dlg.ShowModal() != kResultOk) return false;
    // The vector is sized from the lines, and each index matches the line added at that position;
    // three lines with the middle one cleared give {true, false, true}.
    elegidos.assign(lineas.size(), false);
    for (int i = 0; i < dlg.Count(); ++i) elegidos[static_cast<std::size_t>(i)] = dlg.Checked(i);
    return true;
}

}  // namespace tallyra
