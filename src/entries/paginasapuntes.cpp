/*
 * Builds the shared pieces of the journal-line pages and the paths by which pages open one
 * another. Free functions build the entry header, the colour and note icons, the grid columns, the
 * totals bar and the cell menu. abrePagina creates a named page in the main window's folder, and
 * nuevoAsiento, editaAsiento and verExtracto then hand it their data through the small interfaces,
 * which only works once the page exists. TFldListaApuntes reads the current row and totals from
 * the subclass's Lista() and writes them into labels made by grupoCuenta and barraTotales. Until
 * those builders run, the label pointers stay null and are skipped.
 */
#include "entries/paginasapuntes.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "core/interaction.h"
#include "core/text.h"
#include "entries/fldasiento.h"
#include "entries/listaapuntes.h"
#include "framework/colors.h"
#include "framework/controls.h"
#include "framework/qtext.h"
#include "framework/registry.h"
#include "framework/reportpreview.h"
#include "framework/reportprint.h"
#include "framework/reportxlsx.h"
#include "framework/valueformat.h"
#include "services/contaservicios.h"
#include "shell/contashellservices.h"
#include "shell/frmmainmaster.h"
#include "shell/icons.h"
#include "shell/menutable.h"
#include "shell/tabsfolder.h"
#include "shell/windowfuncs.h"

namespace tallyra {

// The top of the entry pages -----------------------------------------------------------------------

std::vector<std::string> conDiario(std::vector<std::string> codigos, const std::string& diario) {
    // The journal is added only when it is non-empty and absent, and the list is re-sorted so it
    // lands in code order: {"1","3"} with "2" gives {"1","2","3"}. The sort compares strings, so
    // "10" comes before "2".
    if (!diario.empty() && std::find(codigos.begin(), codigos.end(), diario) == codigos.end()) {
        codigos.push_back(diario);
        std::sort(codigos.begin(), codigos.end());
    }
    // An empty catalogue with an empty journal still leaves one choice, "1", so the combo never
    // ends up empty.
    if (codigos.empty()) codigos.push_back("1");
    return codigos;
}

void eligeDiario(TComboBox* tipo, const std::string& diario) {
    // Without data services (OSRV null) the list holds only `diario`, or "1".
    const std::vector<std::string> codigos =
        conDiario(OSRV ? diariosCatalogo(*OSRV) : std::vector<std::string>(), diario);
    // Blocks the combo's change signals while its items and selection are rewritten, so handlers
    // connected to it don't react to this refresh.
    QSignalBlocker bloqueo(tipo);
    // The items are replaced only when they differ from the codes in count or order, so an
    // unchanged catalogue keeps the combo as it is.
    bool iguales = tipo->count() == static_cast<int>(codigos.size());
    for (int i = 0; iguales && i < tipo->count(); ++i) iguales = fromQString(tipo->itemText(i)) == codigos[i];
    if (!iguales) tipo->SetItems(codigos);
    // findText gives -1 for a text that is absent, and that case falls back to the first item, the
    // same as an empty journal.
    const int i = diario.empty() ? 0 : tipo->findText(toQString(diario));
    tipo->setCurrentIndex(i >= 0 ? i : 0);
}

// Every widget is parented to its group box, and the boxes to `page`, but `fila` is created
// without a parent, so the caller must put it into a layout.
CabeceraAsiento cabeceraAsiento(QWidget* page) {
    CabeceraAsiento c;
    c.fila = new QHBoxLayout;
    auto* gDiario = new QGroupBox(QStringLiteral("Diario"), page);
    auto* ld = new QGridLayout(gDiario);
    auto* lTipo = new QLabel(QStringLiteral("&Tipo:"), gDiario);
    c.tipo = new TComboBox(gDiario);
    // Starts with the catalogue's journals and the first one selected.
    eligeDiario(c.tipo, {});
    lTipo->setBuddy(c.tipo);
    auto* lFecha = new QLabel(QStringLiteral("&Fecha:"), gDiario);
    c.fecha = new TDateEdit(gDiario);
    c.fecha->setMinimumWidth(90);
    lFecha->setBuddy(c.fecha);
    ld->addWidget(lTipo, 0, 0);
    ld->addWidget(c.tipo, 0, 1);
    ld->addWidget(lFecha, 1, 0);
    ld->addWidget(c.fecha, 1, 1);
    c.fila->addWidget(gDiario);

    auto* gCuenta = new QGroupBox(QStringLiteral("Cuenta activa"), page);
    auto* lc = new QGridLayout(gCuenta);
    lc->addWidget(new QLabel(QStringLiteral("Nombre:"), gCuenta), 0, 0);
    c.nombre = new QLabel(gCuenta);
    c.nombre->setMinimumWidth(300);
    lc->addWidget(c.nombre, 0, 1);
    lc->addWidget(new QLabel(QStringLiteral("Saldo:"), gCuenta), 1, 0);
    c.saldo = new QLabel(gCuenta);
    lc->addWidget(c.saldo, 1, 1);
    lc->setColumnStretch(1, 1);
    // Stretch 1 gives the account group the spare width while the journal and entry groups keep
    // their natural size.
    c.fila->addWidget(gCuenta, 1);

    auto* gAsiento = new QGroupBox(QStringLiteral("Asiento"), page);
    auto* la = new QVBoxLayout(gAsiento);
    c.numero = new QLabel(gAsiento);
    c.numero->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    c.numero->setFrameShape(QFrame::StyledPanel);
    c.numero->setMinimumWidth(90);
    QFont f = c.numero->font();
    f.setBold(true);
    c.numero->setFont(f);
    c.probable = new QLabel(QStringLiteral("Probable"), gAsiento);
    la->addWidget(c.numero);
    la->addWidget(c.probable);
    c.fila->addWidget(gAsiento);
    return c;
}

// Opening pages ----------------------------------------------------------------------------------

// A swatch of an entry colour (white for none), for the colour menu.
QIcon iconoColor(int n) {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // Indexes 1 to 6 take the entry palette; any other value, 0 included, draws kEntryColors[0].
    QColor c = n >= 1 && n <= 6 ? entryColor(n) : fromColorRef(kEntryColors[0]);
    g.setPen(c.darker(140));
    g.setBrush(c);
    // A 13-pixel square offset by 1.5 keeps the antialiased border inside the 16x16 pixmap.
    g.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 4, 4);
    return QIcon(p);
}

// The "Nota" cell: a tag for labels, a clip for a note, both for both.
QIcon iconoNota(bool etiquetas, bool nota) {
    // With neither flag the icon is null, so the cell stays blank.
    if (!etiquetas && !nota) return {};
    // Exactly one flag gives one program icon. Both flags give a 32x16 pixmap with the tag on the
    // left and the clip on the right.
    if (etiquetas != nota) return programIcon(etiquetas ? "etiqueta" : "documento");
    QPixmap p(32, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    programIcon("etiqueta").paint(&g, QRect(0, 0, 16, 16));
    programIcon("documento").paint(&g, QRect(16, 0, 16, 16));
    return QIcon(p);
}

TFormFolder* abrePagina(const char* nombre, TFormFolder* desde) {
    TFrmMainMaster* main = mainForm();
    // Returns null before anything is built when there is no main window, no folder or no active
    // company. ChkEmpresaActiva is asked only after the first two checks pass.
    if (!main || !main->oFolder || !main->ChkEmpresaActiva()) return nullptr;
    TTabsFolderPage* p = createPage(nombre, main->oFolder);
    auto* page = qobject_cast<TFormFolder*>(p);
    // A page that is not a TFormFolder is deleted and Pendiente tells the user. A null result from
    // createPage takes the same path, because qobject_cast of null is null.
    if (!page) {
        delete p;
        Pendiente();
        return nullptr;
    }
    page->New(main->oFolder, desde);
    return page;
}

TFldAsiento* nuevoAsiento(TFormFolder* desde, const std::string& diario, std::int32_t fecha) {
    auto* page = qobject_cast<TFldAsiento*>(abrePagina("Asiento", desde));
    // A failed Alta returns null to the caller; a page that is not a TFldAsiento is null from the
    // cast.
    if (page && !page->Alta(diario, fecha)) return nullptr;
    return page;
}

void editaAsiento(TFormFolder* desde, std::int64_t asiento, bool factura) {
    TFormFolder* page = abrePagina(factura ? "Factura" : "Asiento", desde);
    // dynamic_cast is used because EntryEditor is a plain interface and not a QObject. A null
    // page, or one that doesn't implement it, gets nothing.
    if (auto* editor = dynamic_cast<EntryEditor*>(page)) editor->EditAsiento(asiento);
}

void verExtracto(TFormFolder* desde, const std::string& cuenta, const std::string& nombre) {
    TFormFolder* page = abrePagina("Extracto", desde);
    if (auto* visor = dynamic_cast<VisorCuenta*>(page)) visor->VerCuenta(cuenta, nombre);
}

void refrescaOrigen(TFormFolder& page) {
    // Held weakly: a page closed meanwhile is simply not refreshed.
    auto* origen = qobject_cast<TFormFolder*>(page.oFolderPage.data());
    // Skipped when the origin is null, or is not open, or is closing.
    if (origen && origen->lOpen && !origen->lClosing) origen->SetData();
}

void sacaInforme(TFormFolder& page, TReport& informe, int tipo) {
    TFrmMainMaster* main = page.oFrmMain();
    std::string printer = main ? main->cPrinter : std::string();
    // Kind 2 previews and 3 exports; any other value, 1 included, prints. The printer name is
    // empty when the page has no main form.
    switch (tipo) {
        case 2: previewReport(informe, printer, &page); break;
        case 3: excelReport(informe); break;
        default: printReport(informe, printer); break;
    }
}

// TFldListaApuntes ---------------------------------------------------------------------------------

BrowseColumn TFldListaApuntes::columnaNumero(std::string titulo, std::string campo, std::string picture, int ancho) {
    // The column comes from fieldColumn and then takes `picture`, which formats its numbers.
    BrowseColumn c = fieldColumn(std::move(titulo), std::move(campo), ancho);
    c.cPicture = std::move(picture);
    return c;
}

QGroupBox* TFldListaApuntes::grupoCuenta(const char* picture) {
    // The picture is kept for UpdControls, which formats SALDOCTA with it in the oSdoCta label
    // created here.
    picSaldo_ = picture;
    auto* g = new QGroupBox(QStringLiteral("Cuenta activa"), this);
    auto* l = new QGridLayout(g);
    l->addWidget(new QLabel(QStringLiteral("Nombre:"), g), 0, 0);
    oNomCta = new QLabel(g);
    oNomCta->setMinimumWidth(260);
    l->addWidget(oNomCta, 0, 1);
    l->addWidget(new QLabel(QStringLiteral("Saldo:"), g), 1, 0);
    oSdoCta = new QLabel(g);
    l->addWidget(oSdoCta, 1, 1);
    l->setColumnStretch(1, 1);
    return g;
}

QWidget* barraTotalesApuntes(QWidget* parent, QLabel*& debe, QLabel*& haber, QLabel*& diferencia) {
    auto* w = new QWidget(parent);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    // Each call appends a caption and then a framed, right-aligned value label, and returns the
    // value label.
    auto importe = [w, h](const char* titulo) {
        h->addWidget(new QLabel(QString::fromLatin1(titulo), w));
        auto* l = new QLabel(w);
        l->setMinimumWidth(110);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFrameShape(QFrame::StyledPanel);
        h->addWidget(l);
        return l;
    };
    // The stretch goes in first, which pushes the three totals to the right edge.
    h->addStretch(1);
    debe = importe("Total Debe:");
    haber = importe("Total Haber:");
    diferencia = importe("Diferencia:");
    return w;
}

void menuCeldaApuntes(TFormFolder& page, const QPoint& pos, int colConciliado, int colColor, bool reconciliado,
                      const std::function<void()>& conciliar, const std::function<void(int)>& colorear) {
    QModelIndex i = page.oBrowse->indexAt(pos);
    // Indexes outside any row, and columns other than the two named ones, open no menu.
    if (!i.isValid() || (i.column() != colConciliado && i.column() != colColor)) return;
    QMenu menu(&page);
    if (i.column() == colConciliado) {
        QAction* a = menu.addAction(QStringLiteral("Cambia estado conciliado"));
        a->setCheckable(true);
        a->setChecked(reconciliado);
        // `conciliar` is captured by value and runs through RunAction under the name
        // "EstadoConciliado".
        QObject::connect(a, &QAction::triggered, &page, [&page, conciliar] { page.RunAction("EstadoConciliado", conciliar); });
    } else {
        // Seven items, 0 to 6, each with its swatch and "&n" as its accelerator, so typing a digit
        // picks that colour.
        for (int n = 0; n <= 6; ++n) {
            QAction* a = menu.addAction(iconoColor(n), QStringLiteral("&%1").arg(n));
            QObject::connect(a, &QAction::triggered, &page,
                             [&page, colorear, n] { page.RunAction("CambiaColor", [colorear, n] { colorear(n); }); });
        }
    }
    // exec blocks until the menu closes, so a chosen action's handler runs inside this call, while
    // the local menu still exists.
    menu.exec(page.oBrowse->viewport()->mapToGlobal(pos));
}

BrowseColumn columnaNota(const DataSet& ds) {
    BrowseColumn nota;
    nota.cHeading = "Nota";
    nota.nWidth = 44;
    // The cell's text is always empty; only bImage draws it.
    nota.bData = [](const DataSet::Row&) { return Value::text(""); };
    // `ds` is held by reference, so the data set must outlive the column. FieldPos is 1-based with
    // 0 for a missing field, so if either column is missing no icon is shown. An ETIQUETAS value
    // above zero counts as labels.
    nota.bImage = [&ds](const DataSet::Row& r) {
        int e = ds.FieldPos("ETIQUETAS"), n = ds.FieldPos("NOTA");
        if (e == 0 || n == 0) return QIcon();
        return iconoNota(r[e - 1].deref().asNumber() > 0, r[n - 1].deref().asLogical());
    };
    return nota;
}

BrowseColumn columnaConciliado() {
    BrowseColumn c = fieldColumn("Conciliado", "PUNTEO", 70);
    c.kind = BrowseColumn::Kind::Check;
    return c;
}

BrowseColumn columnaColor() {
    // A centred column with the picture "99", drawn as the entry's colour swatch.
    BrowseColumn c = fieldColumn("Color", "COLOR", 50, Qt::AlignCenter);
    c.cPicture = "99";
    c.kind = BrowseColumn::Kind::EntryColor;
    return c;
}

QWidget* TFldListaApuntes::barraTotales(const char* picture) {
    // Stores the picture CalculaTotales uses and creates the three labels it fills.
    picTotales_ = picture;
    return barraTotalesApuntes(this, oTotDebe, oTotHaber, oDiferencia);
}

void TFldListaApuntes::CalculaTotales() {
    ListaApuntes::Totales t = Lista().CalculaTotales();
    auto pon = [this](QLabel* l, double n) {
        // A label whose bar was never built is skipped.
        if (l) l->setText(toQString(displayText(Value::number(n), picTotales_)));
    };
    pon(oTotDebe, t.Debe());
    pon(oTotHaber, t.Haber());
    pon(oDiferencia, t.Diferencia());
    if (oDiferencia) {
        QPalette p = oDiferencia->palette();
        // The difference takes the colour that the list's totals choose.
        p.setColor(QPalette::WindowText, fromColorRef(t.Color()));
        oDiferencia->setPalette(p);
    }
    // Called last, so every totals refresh also updates the account labels.
    UpdControls();
}

void TFldListaApuntes::UpdControls() {
    DataSet& ds = Lista().oRSMain;
    bool linea = Lista().HayLineas();
    // With no lines both labels are cleared; otherwise they show the current row's NOMCTA and
    // SALDOCTA.
    if (oNomCta) oNomCta->setText(linea ? toQString(displayText(ds.FieldGet("NOMCTA"))) : QString());
    if (oSdoCta) oSdoCta->setText(linea ? toQString(displayText(ds.FieldGet("SALDOCTA"), picSaldo_)) : QString());
}

void TFldListaApuntes::SetData() {
    // Reloads first, then recalculates, and clears lNeedRefresh so a pending refresh is not done
    // again.
    Lista().SetData();
    CalculaTotales();
    lNeedRefresh = false;
}

void TFldListaApuntes::EditRecord() {
    // An empty list does nothing.
    if (!Lista().HayLineas()) return;
    const std::int64_t asiento = Lista().Asiento();
    // An entry deleted meanwhile is told and opens nothing; its lines leave the list.
    if (!asientoEnLibros(asiento)) {
        // Reloading drops the deleted entry's lines and redraws the totals.
        SetData();
        return;
    }
    // Iva() decides whether the invoice page or the entry page opens.
    editaAsiento(this, asiento, Lista().Iva());
}

// const_cast is needed because Lista() is non-const. The current list's journal and date become
// the defaults for new records.
std::string TFldListaApuntes::diarioAlta() const { return const_cast<TFldListaApuntes*>(this)->Lista().Diario(); }

std::int32_t TFldListaApuntes::fechaAlta() const { return const_cast<TFldListaApuntes*>(this)->Lista().Fecha(); }

void TFldListaApuntes::AddFactura() {
    // Read-only mode blocks adding. The opened page gets the defaults only when it implements
    // AltaDesdePagina.
    if (SOLOLECTURA()) return;
    if (auto* p = dynamic_cast<AltaDesdePagina*>(abrePagina("Factura", this))) p->AltaEn(diarioAlta(), fechaAlta());
}

void TFldListaApuntes::AddCobroPago() {
    if (SOLOLECTURA()) return;
    if (auto* p = dynamic_cast<AltaDesdePagina*>(abrePagina("CobroPago", this)))
        p->AltaEn(diarioAlta(), fechaAlta());
}

TOptionList* TFldListaApuntes::listasComunes() {
    TFrmMainMaster* main = oFrmMain();
    // Returns null without touching the lists unless this page sits directly on the main window
    // and that window has an explorer bar.
    if (!main || !main->oExpBar || window() != main) return nullptr;
    TOptionList* m = main->oExpBar->oOpManten;
    m->Clear();
    // Actions go through RunAction under their names; search and the first/last moves act on the
    // grid directly.
    m->AddItem(ansi(u8"Añadir &asiento"), 1, [this] { RunAction("AddAsiento", [this] { AddAsiento(); }); });
    m->AddItem(ansi(u8"Añadir &factura"), 1, [this] { RunAction("AddFactura", [this] { AddFactura(); }); });
    m->AddItem(ansi(u8"Añadir &cobro/pago"), 1, [this] { RunAction("AddCobroPago", [this] { AddCobroPago(); }); });
    m->AddItem("&Editar", 2, [this] { RunAction("EditRecord", [this] { EditRecord(); }); });
    m->AddItem("&Suprimir", 3, [this] { RunAction("DeleteRecord", [this] { DeleteRecord(); }); });
    m->AddItem("&Buscar", 4, [this] { CHANGEBROWSEFILTER(oBrowse); });
    m->AddItem("Ir al primer registro", 8, [this] { oBrowse->GoTop(); });
    m->AddItem(ansi(u8"Ir al último registro"), 9, [this] { oBrowse->GoBottom(); });
    m->AddItem("&Mostrar extracto", 4, [this] { RunAction("VerExtracto", [this] { VerExtracto(); }); });
    TOptionList* r = main->oExpBar->oOpProcs;
    r->Clear();
    r->AddItem("&Imprimir listado", 1, [this] { RunAction("PrintReport", [this] { PrintReport(); }); });
    r->AddItem("Pre&visualizar listado", 2, [this] { RunAction("PreviewReport", [this] { PreviewReport(); }); });
    r->AddItem("Exportar a E&xcel", 3, [this] { RunAction("ExcelReport", [this] { ExcelReport(); }); });
    // The "Otros" list is emptied and returned for the page's own items.
    TOptionList* o = main->oExpBar->oOpOther;
    o->Clear();
    return o;
}

void TFldListaApuntes::VerExtracto() {
    // Nothing happens without lines. The code comes from Lista().Cuenta() and the name from the
    // row's NOMCTA.
    if (!Lista().HayLineas()) return;
    DataSet& ds = Lista().oRSMain;
    verExtracto(this, Lista().Cuenta(), displayText(ds.FieldGet("NOMCTA")));
}

}  // namespace tallyra
