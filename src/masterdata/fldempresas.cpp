/*
 * Lists the company databases that the SQLite services report and, from that page, adds, edits,
 * deletes and copies companies. TFldEmpresas reloads oRSEmpresas through serviciosEmpresas() and
 * reselects a company by its NOMBRE after each change. TFrmEmpresas is a tabbed form bound to the
 * row of an EdicionEmpresa: Alta or Edicion opens that edition, muestra fills the journal combos,
 * binds the controls and shows the form modally. BtnOkClick saves through Guarda, which can refuse
 * with a field to focus. After the form closes, the controls are unbound and Termina gives the
 * path, which is empty when nothing was kept.
 */
#include "masterdata/fldempresas.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/browse.h"
#include "framework/controls.h"
#include "framework/qtext.h"
#include "framework/radiomenu.h"
#include "framework/treport.h"
#include "masterdata/busquedas.h"
#include "masterdata/ftpempresa.h"
#include "masterdata/paginas.h"
#include "services/cuentas.h"
#include "services/sqlconditions.h"
#include "services/sqlitecontaservicios.h"
#include "shell/contashellservices.h"
#include "shell/datefuncs.h"
#include "shell/frmmainmaster.h"
#include "shell/genericdialogs.h"
#include "shell/tabsfolder.h"

namespace tallyra {

namespace {

// Turns a u8 literal into a QString; the reinterpret_cast only changes the pointer type for
// fromUtf8.
QString q(const char8_t* s) { return QString::fromUtf8(reinterpret_cast<const char*>(s)); }

// A bound text edit with its maximum length and picture.
TEdit* edit(QWidget* parent, const char* campo, int len, const char* picture = nullptr) {
    // A len of zero or less leaves the length open, and a null picture sets none.
    auto* e = new TEdit(parent, campo);
    if (len > 0) e->SetMaxLen(len);
    if (picture) e->SetPicture(picture);
    return e;
}

// A form of label and field rows.
class Filas {
public:
    explicit Filas(QWidget* w) : g_(new QGridLayout(w)) {}
    explicit Filas(QGridLayout* g) : g_(g) {}
    // A field whose maximum width was set keeps its width and is followed by a stretch, so the
    // extra widget sits right next to it. A field without that limit takes the free width, and the
    // extra widget goes to the right edge.
    QLabel* fila(const QString& etiqueta, QWidget* campo, QWidget* extra = nullptr) {
        auto* l = new QLabel(etiqueta);
        l->setBuddy(campo);
        g_->addWidget(l, n_, 0);
        if (extra) {
            auto* h = new QHBoxLayout;
            bool estrecho = campo->maximumWidth() < QWIDGETSIZE_MAX;
            h->addWidget(campo, estrecho ? 0 : 1);
            h->addWidget(extra);
            if (estrecho) h->addStretch(1);
            g_->addLayout(h, n_, 1);
        } else {
            g_->addWidget(campo, n_, 1);
        }
        // n_ is the next free grid row; fin() relies on it to place the stretch below the last
        // row.
        ++n_;
        return l;
    }
    // The stretch row pushes all rows to the top of the page instead of spreading them out.
    void fin() { g_->setRowStretch(n_, 1); }
    QGridLayout* grid() const { return g_; }

private:
    QGridLayout* g_;
    int n_ = 0;
};

QPushButton* tresPuntos(QWidget* parent) {
    auto* b = new QPushButton(QStringLiteral("..."), parent);
    b->setFixedWidth(28);
    // Tab focus only, so clicking the button does not take the focus from the field it fills.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

}  // namespace

// Null when OSRV is null or is another kind of service; every caller then does nothing.
TSqliteContaServicios* serviciosEmpresas() { return dynamic_cast<TSqliteContaServicios*>(OSRV); }

// TFldEmpresas -----------------------------------------------------------------------------------

TFldEmpresas::TFldEmpresas(QWidget* parent) : TFldMaestro(parent) {
    nImage = 19;
    nHelpId = kHelpId;
}

void TFldEmpresas::CreateForm() {
    SetCaption("Empresas");
    // The page's generic code works on oRSMain; here it is the company list, which is loaded only
    // when the SQLite services are present.
    oRSMain = &oRSEmpresas;
    if (TSqliteContaServicios* srv = serviciosEmpresas()) srv->LoadEmpresas(oRSEmpresas);
    oBrowse = new TDBBrowse(this);
    oBrowse->SetDataSet(&oRSEmpresas);
    // Read-only: rows change only through the dialogs and the copy and delete calls, followed by
    // SetData.
    oBrowse->SetReadOnly(true);
    oBrowse->SetAlternateColor(kClrAlterno);
    oBrowse->SetColumns({fieldColumn("Nombre de la empresa", "NOMBRE", 420), fieldColumn("Ultimo acceso", "FECHA", 160)});
    oDlgGuardar.cTitle = "Nuevo nombre de la base de datos";
    oDlgGuardar.cFilter = "Base de datos (*.db)|*.db";
    oDlgGuardar.cDefExt = "db";
    // The save dialog is called through bDlgGuardar, so CopiaEmpresa asks for the destination only
    // through this callable.
    bDlgGuardar = [this](const FileDialogOptions& o) { return GetSaveFileName(o, this); };
}

void TFldEmpresas::SetOptionLists() {
    SetBasicOptionLists(false, false);
    TFrmMainMaster* main = oFrmMain();
    // The extra options are set only when the page sits in the main window and it has an explorer
    // bar; otherwise only the basic lists are set.
    if (!main || !main->oExpBar || window() != main) return;
    TOptionList* o = main->oExpBar->oOpOther;
    // Clears the "other" list first, so repeated calls do not add the items twice.
    o->Clear();
    o->AddItem("Copiar empresa", 4, [this] { CopiaEmpresa(); });
    o->AddSeparator();
    o->AddItem("&Refrescar datos", 2, [this] { SetData(); });
    o->AddItem("A&yuda", 5, [this] { Ayuda(); });
    o->AddItem(ansi(u8"&Cerrar pestaña"), 1, [this] { Close(); });
}

void TFldEmpresas::SetData() {
    // The selection is remembered by name before the reload, because reloading moves the cursor.
    std::string actual = Seleccionada();
    if (TSqliteContaServicios* srv = serviciosEmpresas()) srv->LoadEmpresas(oRSEmpresas);
    if (oBrowse) oBrowse->Refresh();
    // When nothing was selected or the name is gone (for example after a delete), the cursor goes
    // to the first row.
    if (actual.empty() || !Selecciona(actual)) oRSEmpresas.GoTop();
    lNeedRefresh = false;
}

std::string TFldEmpresas::Seleccionada() const {
    // A closed or empty list, or a cursor past the end, gives an empty name; callers take that as
    // no selection.
    if (!oRSEmpresas.IsOpen() || oRSEmpresas.RecCount() == 0 || oRSEmpresas.Eof()) return {};
    const Value v = oRSEmpresas.FieldGet("NOMBRE").deref();
    return v.isText() ? v.asText() : std::string();
}

bool TFldEmpresas::Selecciona(const std::string& nombre) {
    return oRSEmpresas.IsOpen() && oRSEmpresas.Locate("NOMBRE", Value::text(nombre), {false, false, false});
}

void TFldEmpresas::AddRecord() {
    TFrmEmpresas dlg(this, this);
    if (!dlg.Alta()) return;
    // The list shows file names, so the new company is found again by the file name of the path
    // the edition produced.
    std::string creada = pathToAnsi(ansiToPath(dlg.oEdicion()->cFile).filename());
    SetData();
    Selecciona(creada);
}

void TFldEmpresas::EditRecord() {
    TSqliteContaServicios* srv = serviciosEmpresas();
    std::string fichero = Seleccionada();
    if (!srv || fichero.empty()) return;
    // Opening the company for the form runs its login (once).
    TFrmEmpresas dlg(this, this);
    if (!dlg.Edicion(fichero)) return;
    // Taken after the dialog, since the file may now have another name; the reselection uses that
    // name.
    std::string ahora = pathToAnsi(ansiToPath(dlg.oEdicion()->cFile).filename());
    SetData();
    Selecciona(ahora);
}

void TFldEmpresas::DeleteRecord() {
    TSqliteContaServicios* srv = serviciosEmpresas();
    std::string fichero = Seleccionada();
    if (!srv || fichero.empty()) return;
    // Reloads only when the delete succeeded; a refused or failed delete leaves the list as it
    // was.
    if (suprimeEmpresa(*srv, fichero)) SetData();
}

void TFldEmpresas::CopiaEmpresa() {
    TSqliteContaServicios* srv = serviciosEmpresas();
    std::string fichero = Seleccionada();
    if (!srv || fichero.empty()) return;
    std::int64_t documentos = 0;
    // The check also fills documentos, which is then passed on to copiaEmpresa.
    if (!pruebaCopiaEmpresa(*srv, fichero, &documentos)) return;
    if (!interaction().yesNo(msgCopiarEmpresa(), "")) return;
    FileDialogOptions o = oDlgGuardar;
    // The save dialog opens in the services' data folder; an empty answer, or no dialog function,
    // cancels the copy.
    o.cFolder = srv->cDataDir();
    std::string destino = bDlgGuardar ? bDlgGuardar(o) : std::string();
    if (destino.empty()) return;
    if (copiaEmpresa(*srv, fichero, destino, documentos)) SetData();
}

std::unique_ptr<TReport> TFldEmpresas::Informe() {
    // No company is open here: the footer is the one of no company.
    ReportCompany empresa;
    // Without services the report keeps a default-built ReportCompany.
    if (OSRV) empresa = ReportCompany{OSRV->Empresa(), OSRV->Nif(), OSRV->Periodo()};
    bool pijama = oFrmMain() && oFrmMain()->lReportPijama;
    auto rep = std::make_unique<TReport>(empresa, pijama);
    rep->jobName = "Listado de empresas";
    rep->addTitle("Listado de empresas");
    DataSet& ds = oRSEmpresas;
    // Each column reads the current row when printed; a non-text value prints as an empty cell.
    auto campo = [&ds](const char* nombre) {
        return [&ds, nombre] {
            const Value v = ds.FieldGet(nombre).deref();
            return Value::text(v.isText() ? v.asText() : std::string());
        };
    };
    rep->addColumn({"Nombre"}, campo("NOMBRE"), {}, 60);
    rep->addColumn({ansi(u8"Último acceso")}, campo("FECHA"), {}, 20);
    // The row callbacks move oRSEmpresas' own cursor and hold references to it, so the report can
    // be used only while the page exists, and after printing the page's selection is past the end.
    rep->setRows([&ds] { ds.GoTop(); }, [&ds] { ds.Skip(); }, [&ds] { return ds.Eof(); });
    return rep;
}

// TFrmEmpresas ------------------------------------------------------------------------------------

TFrmEmpresas::TFrmEmpresas(QWidget* owner, TFldEmpresas* page)
    : TForm(owner && owner->window() ? owner->window() : owner), oFolder(page) {
    // The parent is the owner's top window, when there is one, rather than the page itself.
    nHelpId = TFldEmpresas::kHelpId;
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    // Each time the form initializes it opens on the first tab.
    OnInitialize = [this](TForm&) { FormInitialize(); };
}

void TFrmEmpresas::CreateForm() {
    auto* v = new QVBoxLayout(this);

    // Top: name, fiscal year, tax id.
    auto* top = new QGridLayout;
    oNombre = edit(this, "Nombre", 50);
    // Periodo is numeric with a four-digit picture.
    oPeriodo = new TNumEdit(this, "Periodo", "9999");
    oPeriodo->setMaximumWidth(70);
    oNif = edit(this, "Nif", 20);
    auto* lNombre = new QLabel(QStringLiteral("Nombre:"), this);
    lNombre->setBuddy(oNombre);
    auto* lPeriodo = new QLabel(QStringLiteral("Periodo activo:"), this);
    lPeriodo->setBuddy(oPeriodo);
    auto* lNif = new QLabel(QStringLiteral("CIF:"), this);
    lNif->setBuddy(oNif);
    top->addWidget(lNombre, 0, 0);
    // The name spans the three right-hand columns; Periodo and CIF share the row below.
    top->addWidget(oNombre, 0, 1, 1, 3);
    top->addWidget(lPeriodo, 1, 0);
    top->addWidget(oPeriodo, 1, 1);
    top->addWidget(lNif, 1, 2, Qt::AlignRight);
    top->addWidget(oNif, 1, 3);
    v->addLayout(top);

    oFld = new QTabWidget(this);
    v->addWidget(oFld, 1);

    // "Básico"
    {
        auto* w = new QWidget;
        Filas f(w);
        f.fila(q(u8"Domicilio:"), edit(w, "Domicilio", 40));
        f.fila(q(u8"Población:"), edit(w, "Poblacion", 40));
        f.fila(q(u8"Provincia:"), edit(w, "Provincia", 20));
        auto* cp = edit(w, "CPostal", 5, "99999");
        cp->setMaximumWidth(70);
        f.fila(q(u8"C.Postal:"), cp);
        f.fila(q(u8"Teléfono fijo:"), edit(w, "TfFijo", 10));
        f.fila(q(u8"Teléfono móvil:"), edit(w, "TfMovil", 10));
        f.fila(q(u8"Email:"), edit(w, "Email", 40));
        f.fila(q(u8"Contacto:"), edit(w, "Contacto", 40));
        auto* banco = new QWidget(w);
        auto* h = new QHBoxLayout(banco);
        h->setContentsMargins(0, 0, 0, 0);
        // The bank account is five bound parts in one row; the widths below follow their lengths.
        oBancoIban = edit(banco, "BancoIban", 4, "@! AA99");
        oBancoCod = edit(banco, "BancoCod", 4, "9999");
        oBancoSuc = edit(banco, "BancoSuc", 4, "9999");
        oBancoDC = edit(banco, "BancoDC", 2, "99");
        oBancoCuenta = edit(banco, "BancoCuenta", 10, "9999999999");
        for (auto [e, ancho] : {std::pair{oBancoIban, 55}, {oBancoCod, 55}, {oBancoSuc, 55}, {oBancoDC, 35},
                                {oBancoCuenta, 110}}) {
            e->setFixedWidth(ancho);
            h->addWidget(e);
        }
        h->addStretch(1);
        // The label's mnemonic moves the focus to the first part of the account.
        f.fila(QStringLiteral("Cuenta banco:"), banco)->setBuddy(oBancoIban);
        f.fin();
        oFld->addTab(w, q(u8"Básico"));
    }

    // "Fiscal"
    {
        auto* w = new QWidget;
        auto* l = new QVBoxLayout(w);
        l->addWidget(new TCheckBox(w, "HpRegDevIva", ansi(u8"Registro de devolución mensual del IVA")));
        l->addWidget(new TCheckBox(w, "CriterioCaja", "Sujeto a criterio de caja para el devengo de IVA"));
        auto* g = new QGroupBox(QStringLiteral("Actividad principal"), w);
        auto* gl = new QVBoxLayout(g);
        gl->addWidget(edit(g, "HPActDescrip", 40));
        auto* datos = new QGridLayout;
        Filas f(datos);
        f.fila(QStringLiteral("Clave:"), edit(g, "HPActClave", 20));
        f.fila(QStringLiteral("Epigrafe:"), edit(g, "HPActEpigrafe", 20));
        gl->addLayout(datos);
        l->addWidget(g);
        l->addStretch(1);
        oFld->addTab(w, QStringLiteral("Fiscal"));
    }

    // "Representantes"
    {
        auto* w = new QWidget;
        auto* l = new QVBoxLayout(w);
        auto* sub = new QTabWidget(w);
        auto* fis = new QWidget;
        Filas f(fis);
        const std::pair<const char8_t*, const char*> fisicas[] = {
            {u8"NIF", "RFNif"},
            {u8"Apellidos y nombre o Razón social o denominación", "RFNombre"},
            {u8"Calle, Pza ...", "RFDirViaTipo"},
            {u8"Nombre de la vía pública", "RFDirViaNom"},
            {u8"Número", "RFDirViaNum"},
            {u8"Esc.", "RFDirViaEsc"},
            {u8"Piso", "RFDirViaPiso"},
            {u8"Prta.", "RFDirViaPta"},
            {u8"Teléfono", "RFTelefono"},
            {u8"Municipio", "RFMunicipio"},
            {u8"Provincia", "RFProvincia"},
            {u8"Cód. Postal", "RFCodPostal"},
        };
        // Every field of a natural-person representative has a maximum of 20 characters.
        for (auto [etiqueta, campo] : fisicas) f.fila(q(etiqueta), edit(fis, campo, 20));
        f.fin();
        sub->addTab(fis, q(u8"Personas físicas"));
        auto* jur = new QWidget;
        auto* jl = new QVBoxLayout(jur);
        // Two legal-person representatives, whose fields end in 1 or 2 (RJNif1, RJNif2 and so on).
        for (int n = 1; n <= 2; ++n) {
            auto* g = new QGroupBox(jur);
            Filas gf(g);
            std::string sufijo = std::to_string(n);
            gf.fila(QStringLiteral("NIF"), edit(g, ("RJNif" + sufijo).c_str(), 20));
            gf.fila(QStringLiteral("Nombre y apellidos"), edit(g, ("RJNombre" + sufijo).c_str(), 20));
            auto* fecha = new TDateEdit(g, "RJFecPoder" + sufijo);
            fecha->setMaximumWidth(100);
            auto* notaria = edit(g, n == 1 ? "RFNotaria1" : "RJNotaria2", 20);
            // The two representatives list these two in a different order.
            if (n == 1) {
                gf.fila(QStringLiteral("Fecha poder"), fecha);
                gf.fila(QStringLiteral("Notaria"), notaria);
            } else {
                gf.fila(QStringLiteral("Notaria"), notaria);
                gf.fila(QStringLiteral("Fecha poder"), fecha);
            }
            jl->addWidget(g);
        }
        jl->addStretch(1);
        sub->addTab(jur, q(u8"Personas jurídicas"));
        l->addWidget(sub);
        oFld->addTab(w, QStringLiteral("Representantes"));
    }

    // "Facturas"
    {
        auto* w = new QWidget;
        Filas f(w);
        oDiarioFacEmi = new TComboBox(w, "DiarioFacEmi");
        oDiarioFacRec = new TComboBox(w, "DiarioFacRec");
        // Every journal combo is added to aCboDiarios; muestra fills these from the company's
        // journals before binding.
        aCboDiarios.push_back(oDiarioFacEmi);
        aCboDiarios.push_back(oDiarioFacRec);
        f.fila(QStringLiteral("Diario para facturas emitidas:"), oDiarioFacEmi);
        f.fila(QStringLiteral("Diario para facturas recibidas:"), oDiarioFacRec);
        oTipIvaEmi = new TNumEdit(w, "TipIvaEmi", "99");
        oTipIvaRec = new TNumEdit(w, "TipIvaRec", "99");
        oTipIvaEmi->setMaximumWidth(50);
        oTipIvaRec->setMaximumWidth(50);
        // Issued invoices search the output VAT types (false) and received invoices the input VAT
        // types (true).
        auto* bEmi = tresPuntos(w);
        auto* bRec = tresPuntos(w);
        f.fila(q(u8"Código tipo de IVA para fras. emitidas:"), oTipIvaEmi, bEmi)
            ->setToolTip(q(u8"Establece el tipo de IVA por defecto que tendrán las facturas emitidas"));
        f.fila(q(u8"Código tipo de IVA para fras. recibidas:"), oTipIvaRec, bRec)
            ->setToolTip(q(u8"Establece el tipo de IVA por defecto que tendrán las facturas recibidas"));
        oTipIvaEmi->setToolTip(q(u8"Establece el tipo de IVA por defecto que tendrán las facturas emitidas"));
        oTipIvaRec->setToolTip(q(u8"Establece el tipo de IVA por defecto que tendrán las facturas recibidas"));
        connect(bEmi, &QPushButton::clicked, this, [this] { BuscaCodIva(oTipIvaEmi, false); });
        connect(bRec, &QPushButton::clicked, this, [this] { BuscaCodIva(oTipIvaRec, true); });
        f.fin();
        oFld->addTab(w, QStringLiteral("Facturas"));
    }

    // "Informes"
    {
        auto* w = new QWidget;
        auto* h = new QHBoxLayout(w);
        const std::vector<std::string> tipos = {"Normal", "Abreviado", "PYME"};
        oTipBalSit = new TRadioMenu(w, "TipBalSit", ansi(u8"Balance de situación"), tipos);
        oTipPyG = new TRadioMenu(w, "TipPyG", "Perdidas y ganancias", tipos);
        auto* col = new QVBoxLayout;
        col->addWidget(oTipBalSit);
        col->addStretch(1);
        auto* col2 = new QVBoxLayout;
        col2->addWidget(oTipPyG);
        col2->addStretch(1);
        h->addLayout(col);
        h->addLayout(col2);
        h->addStretch(1);
        oFld->addTab(w, QStringLiteral("Informes"));
    }

    // "Cuentas"
    {
        auto* w = new QWidget;
        Filas f(w);
        struct Cuenta {
            const char8_t* etiqueta;
            const char* campo;
            const char8_t* ayuda;
        };
        const Cuenta cuentas[] = {
            {u8"H.P. acree. por retenciones practicadas:", "CtaRetenRec",
             u8"Cuenta contable para las retenciones practicadas a trabajadores y acreedores"},
            {u8"H.P. retenciones y pagos a cuenta", "CtaRetenEmi", u8"Cuenta contable por facturas emitidas a clientes"},
            {u8"De perdidas y ganancias:", "CtaPyG", nullptr},
            {u8"De Bancos para cobros y pagos:", "CtaCobPag", nullptr},
            {u8"Para cobros y pagos directos en factura:", "CtaDirecto", nullptr},
            {u8"Ingresos extras por devolución de efectos:", "CtaIngExtDevEfe", nullptr},
            {u8"Intereses por descuento de efectos:", "CtaIntDtoEfe", nullptr},
            {u8"Servicios bancarios y similares:", "CtaSerBcoSim", nullptr},
            {u8"Deudas por efectos descontados:", "CtaDeuEfeDes", nullptr},
        };
        for (const Cuenta& c : cuentas) {
            // Each account is ten digits; the field and its button are kept in aCuentas and
            // aBtnCuentas under the field name.
            TEdit* e = edit(w, c.campo, 10, "9999999999");
            mascaraCuenta(e);
            e->setMaximumWidth(110);
            auto* b = tresPuntos(w);
            QLabel* l = f.fila(q(c.etiqueta), e, b);
            if (c.ayuda) {
                l->setToolTip(q(c.ayuda));
                e->setToolTip(q(c.ayuda));
            }
            aCuentas[c.campo] = e;
            aBtnCuentas[c.campo] = b;
            // Leaving the field widens the typed account at once, and BtnOkClick widens them all
            // again before saving.
            connect(e, &QLineEdit::editingFinished, this, [this, e] { AjustaCuenta(e); });
            connect(b, &QPushButton::clicked, this, [this, e] { BuscaCuenta(e); });
        }
        f.fin();
        oFld->addTab(w, QStringLiteral("Cuentas"));
    }

    // "Cartera"
    {
        auto* w = new QWidget;
        Filas f(w);
        auto* cob = new TComboBox(w, "DiarioEfeComCob");
        auto* pag = new TComboBox(w, "DiarioEfeComPag");
        aCboDiarios.push_back(cob);
        aCboDiarios.push_back(pag);
        f.fila(QStringLiteral("Diario para operaciones con Efectos a cobrar:"), cob);
        f.fila(QStringLiteral("Diario para operaciones con Efectops a pagar:"), pag);
        // Bank invoices are received ones, so their search uses the input VAT types.
        oTipIvaBco = new TNumEdit(w, "TipIvaBco", "99");
        oTipIvaBco->setMaximumWidth(50);
        auto* b = tresPuntos(w);
        QString ayuda = q(u8"Código IVA para facturas bancarias recibidas") + QStringLiteral("\n") +
                        QStringLiteral("Establece el tipo de IVA para las facturas bancarias") + QStringLiteral("\n") +
                        q(u8"por gastos en la gestión de cobro");
        f.fila(q(u8"Código IVA para facturas bancarias recibidas:"), oTipIvaBco, b)->setToolTip(ayuda);
        oTipIvaBco->setToolTip(ayuda);
        connect(b, &QPushButton::clicked, this, [this] { BuscaCodIva(oTipIvaBco, true); });
        auto* detalle = new TCheckBox(w, "CarteraConDetalle",
                                      ansi(u8"Individualizar por cliente/proveedor los apuntes automáticos de cartera"));
        // The check box takes row 3 across both columns, after the two combos and the VAT row
        // (rows 0 to 2). Row 4 takes the stretch that fin() would have set.
        f.grid()->addWidget(detalle, 3, 0, 1, 2);
        f.grid()->setRowStretch(4, 1);
        oFld->addTab(w, QStringLiteral("Cartera"));
    }

    // "Registro"
    {
        auto* w = new QWidget;
        auto* l = new QVBoxLayout(w);
        auto* codigo = new QHBoxLayout;
        auto* cod = edit(w, "RegistroCodigo", 5, "99999");
        cod->setMaximumWidth(70);
        auto* lc = new QLabel(q(u8"Código registro mercantil:"), w);
        lc->setBuddy(cod);
        codigo->addWidget(lc);
        codigo->addWidget(cod);
        codigo->addStretch(1);
        l->addLayout(codigo);
        oRegistroSolicitante = new TRadioMenu(w, "RegistroSolicitante", "Solicitante",
                                              {"Ella misma", ansi(u8"Persona física representante")});
        l->addWidget(oRegistroSolicitante);
        auto* g = new QGroupBox(QStringLiteral("Datos registrales"), w);
        Filas f(g);
        const std::pair<const char8_t*, const char*> datos[] = {{u8"Tomo:", "RegistroTomo"},
                                                                {u8"Libro:", "RegistroLibro"},
                                                                {u8"Sección:", "RegistroSeccion"},
                                                                {u8"Folio:", "RegistroFolio"},
                                                                {u8"Hoja:", "RegistroHoja"}};
        for (auto [etiqueta, campo] : datos) {
            TEdit* e = edit(g, campo, 6, "!!!!!!");
            e->setMaximumWidth(80);
            f.fila(q(etiqueta), e);
        }
        f.fila(QStringLiteral("Tipo:"), edit(g, "RegistroTipo", 32));
        f.fila(QStringLiteral("Otros:"), edit(g, "RegistroOtros", 6));
        l->addWidget(g);
        l->addStretch(1);
        oFld->addTab(w, QStringLiteral("Registro"));
    }

    // "Nube"
    {
        auto* w = new QWidget;
        auto* l = new QVBoxLayout(w);
        auto* g = new QGroupBox(q(u8"Conexión FTP para subida de gestión documental y copia de seguridad"), w);
        Filas f(g);
        oFTPServer = edit(g, "FTPServer", 100);
        oFTPUser = edit(g, "FTPUser", 40);
        // The password edit is not bound to a column: muestra loads it from the edition and
        // BtnOkClick hands it to Guarda directly.
        oFTPPassword = new TEdit(g);
        oFTPPassword->SetMaxLen(kMaxClaveFTP);
        oFTPPassword->setEchoMode(QLineEdit::Password);
        oFTPPassword->setAttribute(Qt::WA_InputMethodEnabled, false);
        // The password is not a bound control, so it is watched here for its changes to count.
        WatchChanges(oFTPPassword);
        oFTPFolder = edit(g, "FTPFolder", 100);
        f.fila(QStringLiteral("Servidor:"), oFTPServer);
        f.fila(QStringLiteral("Usuario:"), oFTPUser);
        f.fila(QStringLiteral("Clave:"), oFTPPassword);
        f.fila(QStringLiteral("Carpeta:"), oFTPFolder);
        oBtnTestFTP = new QPushButton(q(u8"Probar conexión FTP"), g);
        // Row 4 is the one after the four connection rows.
        f.grid()->addWidget(oBtnTestFTP, 4, 1, Qt::AlignRight);
        connect(oBtnTestFTP, &QPushButton::clicked, this, [this] { BtnTestFTPClick(); });
        l->addWidget(g);
        auto* web = new QGroupBox(q(u8"Raiz WEB para realizar descarga anónima"), w);
        Filas fw(web);
        oWEBRoot = edit(web, "WEBRoot", 100);
        fw.fila(QStringLiteral("URL:"), oWEBRoot);
        l->addWidget(web);
        l->addStretch(1);
        oFld->addTab(w, QStringLiteral("Nube"));
    }

    auto* botones = new QHBoxLayout;
    botones->addStretch(1);
    oBtnOk = new QPushButton(QStringLiteral("&Aceptar"), this);
    oBtnOk->setDefault(true);
    oBtnCancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    connect(oBtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(oBtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
    botones->addWidget(oBtnOk);
    botones->addWidget(oBtnCancel);
    v->addLayout(botones);
    resize(720, 520);
}

int TFrmEmpresas::exec() {
    // When no edition has been opened, exec runs an add (Alta), which opens one and shows the form
    // itself.
    if (!edicion_) return Alta() ? QDialog::Accepted : QDialog::Rejected;
    return TForm::exec();
}

void TFrmEmpresas::keyPressEvent(QKeyEvent* e) {
    bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // Enter with no modifier (the keypad one allowed) moves to the next field, except on a button,
    // where it still reaches the base handling.
    if (enter && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !qobject_cast<QAbstractButton*>(focusWidget())) {
        focusNextChild();
        return;
    }
    TForm::keyPressEvent(e);
}

void TFrmEmpresas::FormInitialize() {
    if (oFld) oFld->setCurrentIndex(0);
}

bool TFrmEmpresas::muestra(const std::string& caption) {
    // The controls must exist before the combos are filled and bound.
    EnsureCreated();
    SetCaption(caption);
    // The company's journals, and the one a setting names when its catalogue
    // lacks it (shown as it is rather than replaced).
    for (TComboBox* c : aCboDiarios) {
        // A copy per combo, so a missing code added for one setting does not show up in the
        // others. For example, with journals {"1","2"} and a stored "7", this combo lists
        // {"1","2","7"}.
        std::vector<std::string> codigos = edicion_->aDiarios;
        const Value v = oTable()->FieldGet(c->cDataField);
        const std::string guardado = v.isText() ? sqlcond::allTrim(v.asText()) : std::string();
        if (!guardado.empty() && std::find(codigos.begin(), codigos.end(), guardado) == codigos.end()) {
            codigos.push_back(guardado);
            std::sort(codigos.begin(), codigos.end());
        }
        c->SetItems(codigos);
    }
    // Binding comes after SetItems, so each combo already has its stored code in the list when it
    // is selected.
    AsignaDataset(oTable());
    // As long as the column holds (and never shorter than the stored
    // password): a longer one would be cut when shown and saved cut.
    const FieldDef* columna = oTable()->FieldInfo(oTable()->FieldPos("FTPPassword"));
    // For example, with kMaxClaveFTP 32, a 64-long column and a stored 40-character password, the
    // limit is 64.
    oFTPPassword->SetMaxLen(std::max({kMaxClaveFTP, columna ? columna->len : 0,
                                      static_cast<int>(edicion_->cClaveFTP.size())}));
    oFTPPassword->SetText(edicion_->cClaveFTP);
    oFld->setCurrentIndex(0);
    oNombre->setFocus();
    // The form must have ended with Ok and the edition must report that it saved.
    bool ok = ShowModal() == kResultOk && edicion_->lGuardado;
    // The row goes with the company: the controls let it go first.
    for (DataControl* c : dataControls(this)) c->SetDataSet(nullptr);
    oFTPPassword->clear();
    std::string ruta = edicion_->Termina();
    // A company counts as added or edited only when the form was accepted and Termina returned a
    // path.
    return ok && !ruta.empty();
}

bool TFrmEmpresas::Alta() {
    TSqliteContaServicios* srv = serviciosEmpresas();
    if (!srv) return false;
    // A new edition on each call replaces any earlier one; if opening fails, the form is not
    // shown.
    edicion_ = std::make_unique<EdicionEmpresa>(*srv);
    if (!edicion_->Alta()) return false;
    return muestra("Alta de empresa");
}

bool TFrmEmpresas::Edicion(const std::string& fichero) {
    TSqliteContaServicios* srv = serviciosEmpresas();
    if (!srv) return false;
    edicion_ = std::make_unique<EdicionEmpresa>(*srv);
    if (!edicion_->Edicion(fichero)) return false;
    return muestra(ansi(u8"Edición de empresa"));
}

void TFrmEmpresas::BtnOkClick() {
    // CheckControls must pass before anything is stored.
    if (!edicion_ || !CheckControls()) return;
    StoreControls();
    // Widened again after StoreControls, so the row holds the widened accounts whichever field was
    // edited last.
    for (auto& [campo, e] : aCuentas) AjustaCuenta(e);
    // Guarda takes the password apart from the bound row, along with today's date.
    std::optional<RechazoEmpresa> no = edicion_->Guarda(oFTPPassword->GetText(), todayDay());
    if (no) {
        interaction().info(no->mensaje, "");
        using Campo = RechazoEmpresa::Campo;
        // Name and period are above the tabs, so they focus without a tab change (tab stays -1).
        // The bank is on tab 0 (Básico), and the FTP fields are on tab 8 (Nube).
        QWidget* foco = oNombre;
        int tab = -1;
        switch (no->campo) {
            case Campo::Nombre: break;
            case Campo::Periodo: foco = oPeriodo; break;
            case Campo::Banco: foco = oBancoIban, tab = 0; break;
            case Campo::ServidorFTP: foco = oFTPServer, tab = 8; break;
            case Campo::ClaveFTP: foco = oFTPPassword, tab = 8; break;
        }
        if (tab >= 0) oFld->setCurrentIndex(tab);
        foco->setFocus();
        return;
    }
    // The form closes only when Guarda accepted; every refusal returns above with the form still
    // open.
    End(kResultOk);
}

void TFrmEmpresas::BtnCancelClick() { End(kResultCancel); }

void TFrmEmpresas::AjustaCuenta(TEdit* campo) {
    if (!campo) return;
    std::string ahora = campo->GetText();
    // For example, a short code such as "43.1" may come back as a ten-digit account. When the
    // result is the same text, nothing is written.
    std::string ancha = cuentaTecleada(ahora, /*seBusca=*/false);
    if (ancha == ahora) return;
    campo->SetText(ancha);
    // Written to the row as well, when the field is bound, so the widened text is not lost.
    if (campo->oDataSet()) campo->StoreToField();
}

void TFrmEmpresas::BuscaCuenta(TEdit* campo) {
    if (!campo) return;
    std::string codigo = campo->GetText(), nombre;
    double saldo = 0;
    // The chosen code comes back in codigo; a cancelled search changes nothing.
    if (!BUSCACUENTA(codigo, nombre, saldo, true)) return;
    campo->SetText(codigo);
    if (campo->oDataSet()) campo->StoreToField();
    campo->setFocus();
}

void TFrmEmpresas::BuscaCodIva(TNumEdit* campo, bool soportado) {
    if (!campo || !edicion_) return;
    const Rows& tipos = soportado ? edicion_->aTiposIvaSop : edicion_->aTiposIvaRep;
    std::vector<Value> items;
    for (const Row& r : tipos) {
        std::vector<Value> fila;
        // Up to six columns of each type are copied, one per header given to MSGARRAY.
        for (std::size_t i = 0; i < 6 && i < r.size(); ++i) fila.push_back(r[i]);
        items.push_back(Value::array(std::move(fila)));
    }
    Value rows = Value::array(std::move(items));
    int n = MSGARRAY(rows, {ansi(u8"Código"), "Nombre", "% IVA", "% Recargo", "Cuenta IVA", "Cuenta recargo"},
                     soportado ? "Tipos de IVA soportado" : "Tipos de IVA repercutido");
    // MSGARRAY's result counts from 1; zero or less means nothing was chosen.
    if (n <= 0) return;
    // For example, n = 2 takes the code in column 0 of the second type listed.
    const Value& codigo = rows.items()[static_cast<std::size_t>(n) - 1].deref().items().at(0).deref();
    campo->SetValue(codigo.asNumber());
    if (campo->oDataSet()) campo->StoreToField();
    campo->setFocus();
}

void TFrmEmpresas::BtnTestFTPClick() {
    DatosFTP d{oFTPServer->GetText(), oFTPUser->GetText(), oFTPPassword->GetText(), oFTPFolder->GetText()};
    if (std::optional<RechazoFTP> no = compruebaFTP(d)) {
        interaction().info(no->mensaje, "");
        using Campo = RechazoFTP::Campo;
        // Servidor, Usuario and Clave each focus their own field; any other refusal focuses the
        // folder field.
        TEdit* foco = no->campo == Campo::Servidor  ? oFTPServer
                      : no->campo == Campo::Usuario ? oFTPUser
                      : no->campo == Campo::Clave   ? oFTPPassword
                                                    : oFTPFolder;
        foco->setFocus();
        return;
    }
    // When the check leaves a different folder in d, the field and its bound column are given that
    // folder before the connection is tried.
    if (oFTPFolder->GetText() != d.carpeta) {
        oFTPFolder->SetText(d.carpeta);
        if (oFTPFolder->oDataSet()) oFTPFolder->StoreToField();
    }
    pruebaConexionFTP(d);
}

}  // namespace tallyra
