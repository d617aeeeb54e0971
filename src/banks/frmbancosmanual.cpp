/*
 * Builds the manual-resolution dialog as a tab control holding the entry, invoice and collections
 * pages. Run opens each page through abre, which creates it from the registry and hands it the
 * movement; a page that does not implement PaginaDesdeBancos, or does not open for the movement,
 * is replaced by a placeholder tab. The page on which the user confirms calls OnDesdeBancos, which
 * stores its object in oResultado and ends the dialog. Run returns that object only when the
 * dialog ended with kResultOk, and tabElegida keeps the user off placeholder tabs.
 */
#include "banks/frmbancosmanual.h"

#include <algorithm>

#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "banks/importacion.h"
#include "core/text.h"
#include "entries/paginasapuntes.h"
#include "framework/qtext.h"
#include "invoices/tfacturacontable.h"
#include "framework/registry.h"
#include "shell/frmmainmaster.h"
#include "shell/menutable.h"

namespace tallyra {

namespace {

// The tab of a page the program does not have yet.
QWidget* pendiente(QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* v = new QVBoxLayout(w);
    auto* l = new QLabel(toQString(msgPendiente()), w);
    l->setAlignment(Qt::AlignCenter);
    v->addWidget(l);
    return w;
}

const char* tituloPendiente(TFrmBancosManual::Pagina p) {
    switch (p) {
        case TFrmBancosManual::kAsiento: return "Asiento";
        case TFrmBancosManual::kFactura: return "Factura";
        default: return "Cobro o pago";
    }
}

}  // namespace

TFrmBancosManual::TFrmBancosManual(QWidget* owner) : TForm(owner ? owner->window() : mainForm()) {
    SetCaption(ansi(u8"Resolución manual de movimientos bancarios"));
    nHelpId = kHelpId;
    setSizeGripEnabled(true);
}

TFrmBancosManual::~TFrmBancosManual() = default;

void TFrmBancosManual::CreateForm() {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);
    oTabs = new QTabWidget(this);
    v->addWidget(oTabs);
    connect(oTabs, &QTabWidget::currentChanged, this, [this](int i) { tabElegida(i); });
}

void TFrmBancosManual::abre(Pagina p, const MovimientoBanco& m, std::shared_ptr<Object> objeto) {
    TTabsFolderPage* page = createPage(kPaginas[p], oTabs);
    // Only pages implementing PaginaDesdeBancos can take a movement; a null page from createPage
    // also yields null here.
    auto* banco = dynamic_cast<PaginaDesdeBancos*>(page);
    bool abierta = false;
    if (banco) {
        page->EnsureCreated();
        // A null object from the page ends the dialog as cancelled; a non-null one ends it as
        // accepted.
        banco->OnDesdeBancos = [this](std::shared_ptr<Object> o) {
            oResultado = std::move(o);
            End(oResultado ? kResultOk : kResultCancel);
        };
        abierta = banco->AbreDesdeBancos(m, std::move(objeto));
    }
    // A page that did not open as a bank page is deleted, so aPaginas holds null for it and its
    // tab shows the placeholder.
    if (!abierta) {
        delete page;
        page = nullptr;
    }
    aPaginas[p] = page;
    const QString titulo = page ? page->windowTitle() : QString::fromLatin1(tituloPendiente(p));
    // A page without a window title falls back to the fixed tab name.
    oTabs->addTab(page ? static_cast<QWidget*>(page) : pendiente(oTabs), titulo.isEmpty() ? tituloPendiente(p) : titulo);
}

std::shared_ptr<Object> TFrmBancosManual::Run(const MovimientoBanco& m, const std::shared_ptr<Object>& objeto) {
    EnsureCreated();
    oResultado.reset();
    // The object's type decides which pages get a copy: an invoice goes only to the invoice page,
    // and any other object goes to the entry and collections pages.
    const bool factura = std::dynamic_pointer_cast<TFacturaContable>(objeto) != nullptr;
    // Each page that edits the object's kind works on a copy of its own.
    auto copia = [&](bool suya) { return suya && objeto ? ImportacionBancaria::Copia(objeto) : nullptr; };
    {
        // The blocker keeps currentChanged from reaching tabElegida while tabs are added and the
        // first one is chosen, when aPaginas may still be partly filled.
        const QSignalBlocker quieto(oTabs);
        abre(kAsiento, m, copia(!factura));
        abre(kFactura, m, copia(factura));
        abre(kCobroPago, m, copia(!factura));
        // The Pagina value is used directly as a tab index. This holds because abre adds exactly
        // one tab per page, in enum order.
        tabAnterior_ = factura ? kFactura : kAsiento;
        oTabs->setCurrentIndex(tabAnterior_);
    }
    // Sized to hold the pages whole (the invoice page is the largest), within the screen.
    QSize s(720, 420);
    // For example, pages asking 700x380 and 800x500 give 800x500, then 840x600 after the margin
    // below, and the result is clipped to the screen's available area.
    for (QWidget* w : aPaginas) {
        if (!w) continue;
        s = s.expandedTo(w->sizeHint());
        // A page that scrolls its fields asks for their size.
        for (const QScrollArea* area : w->findChildren<QScrollArea*>(Qt::FindDirectChildrenOnly))
            if (area->widget()) s = s.expandedTo(area->widget()->sizeHint() + QSize(8, 60));
    }
    s += QSize(40, 100);
    if (const QScreen* pantalla = screen()) s = s.boundedTo(pantalla->availableGeometry().size());
    resize(s);
    ShowModal();
    hide();
    // oResultado is cleared after the copy, so the dialog holds no object between runs.
    std::shared_ptr<Object> r = nModalResult == kResultOk ? oResultado : nullptr;
    oResultado.reset();
    return r;
}

void TFrmBancosManual::tabElegida(int index) {
    if (index < 0 || index >= static_cast<int>(aPaginas.size())) return;
    if (aPaginas[static_cast<std::size_t>(index)]) {
        tabAnterior_ = index;
        return;
    }
    // Back to the page the user was on, then the pending message.
    const QSignalBlocker quieto(oTabs);
    oTabs->setCurrentIndex(tabAnterior_);
    Pendiente();
}

}  // namespace tallyra
