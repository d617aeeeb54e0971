// The manual resolution of one bank movement (TFrmBancosManual, "Resolución
// manual de movimientos bancarios"): a tab control with the entry page, the
// invoice page and the collections and payments page, each opened for the
// movement in its bank mode. The page on which the user confirms hands its
// entry or invoice back as the dialog's result instead of saving it.
//
// The pages are found by their class names (TFldAsiento, TFldFactura,
// TFldCobroPago) in the page registry and spoken to through
// PaginaDesdeBancos: a page the program does not have yet keeps its tab,
// which answers the pending message, and works once the page is there.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "core/value.h"
#include "entries/movimientobanco.h"
#include "framework/form.h"

class QTabWidget;

namespace tallyra {

class TTabsFolderPage;

class TFrmBancosManual : public TForm {
    Q_OBJECT
public:
    static constexpr int kHelpId = 103047;
    // The pages' names in the registry, in the tabs' order.
    static constexpr std::array<const char*, 3> kPaginas = {"Asiento", "Factura", "CobroPago"};
    enum Pagina { kAsiento, kFactura, kCobroPago };

    explicit TFrmBancosManual(QWidget* owner = nullptr);
    ~TFrmBancosManual() override;
    void CreateForm() override;

    // Opens the three pages for the movement and shows the dialog. `objeto`
    // is the movement's object (an entry or an invoice) or null: the pages
    // that edit its kind get a copy of it (the entry page and the collections
    // page an entry, the invoice page an invoice) and the page of its kind
    // is in front. Answers the object confirmed; null when cancelled.
    std::shared_ptr<Object> Run(const MovimientoBanco& m, const std::shared_ptr<Object>& objeto);

    // The page of a tab (null where the program has none).
    TTabsFolderPage* oPagina(Pagina p) const { return aPaginas[p]; }

    QTabWidget* oTabs = nullptr;
    std::array<TTabsFolderPage*, 3> aPaginas{};
    std::shared_ptr<Object> oResultado;

private:
    void abre(Pagina p, const MovimientoBanco& m, std::shared_ptr<Object> objeto);
    void tabElegida(int index);
    int tabAnterior_ = 0;
};

}  // namespace tallyra
