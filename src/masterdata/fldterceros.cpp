/*
 * Builds the third parties page, a clickable label used as an on/off switch, and the five-tab
 * third-party dialog. The page browses the Terceros query, opens the dialog to add or edit a row,
 * and asks the services before deleting. The dialog reads its controls into a TerceroTecleado, and
 * revisaTercero either accepts it or names the field to fix. Accept saves the row itself, and
 * PostEdit writes back the role accounts that cuentasTercero creates. actualizaControles enables
 * each role's account field, button and link only while that role is ticked; PreAppend and PreEdit
 * run it once the row is loaded.
 */
#include "masterdata/fldterceros.h"

#include <QEnterEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/browse.h"
#include "framework/colors.h"
#include "framework/controls.h"
#include "framework/qtext.h"
#include "framework/registry.h"
#include "framework/treport.h"
#include "masterdata/busquedas.h"
#include "masterdata/paginas.h"
#include "services/contaservicios.h"
#include "services/cuentas.h"
#include "shell/contashellservices.h"
#include "shell/frmmainmaster.h"

namespace tallyra {

namespace {

constexpr long kClrLink = 16711680;      // blue
constexpr long kClrLinkHover = 255;      // red
constexpr long kClrLinkDisabled = 8421504;  // grey

// Null or non-text values read as an empty string.
std::string texto(const DataSet& ds, const char* campo) {
    const Value& v = ds.FieldGet(campo);
    return v.isText() ? v.asText() : std::string();
}

// "Pulse esta etiqueta ..." of the Deudor and Acreedor links.
std::string tooltipEnlace(const std::string& como, const std::string& enVez, const std::string& uno,
                          const std::string& otro) {
    return "Pulse esta etiqueta para que si hay que crear la\ncuenta contable se cree como " + como +
           " en vez de \ncomo " + enVez + ".\n\n" + ansi(u8"Cuando esta etiqueta esté subrayada indica que se") +
           "\n" + ansi(u8"creará ") + uno + " en vez de " + otro + ".";
}

}  // namespace

// TFldTerceros --------------------------------------------------------------------------------

TFldTerceros::TFldTerceros(QWidget* parent) : TFldMaestro(parent) {
    nImage = 22;
    nHelpId = kHelpId;
}

void TFldTerceros::CreateForm() {
    SetCaption("Terceros");
    abreConsulta(*this, oRSTerceros, kSql, "Terceros");
    oBrowse = new TDBBrowse(this);
    oBrowse->SetDataSet(&oRSTerceros);
    BrowseColumn codigo = fieldColumn(ansi(u8"Código"), "Codigo", 70, Qt::AlignRight);
    codigo.cPicture = "999,999";
    oBrowse->SetColumns({codigo, fieldColumn("Nombre", "Nombre", 320), fieldColumn("CIF", "Cif", 120)});
}

void TFldTerceros::AddRecord() { altaConDialogo<TFrmTerceros>(*this, oRSTerceros); }

void TFldTerceros::EditRecord() { edicionConDialogo<TFrmTerceros>(*this, oRSTerceros); }

void TFldTerceros::DeleteRecord() {
    // Read-only runs, an empty list or a position past the end do nothing; a reason returned by
    // the services is shown and stops the delete before any confirmation.
    if (SOLOLECTURA()) return;
    if (oRSTerceros.RecCount() == 0 || oRSTerceros.Eof()) return;
    if (auto no = OSRV ? impideBorrarTercero(*OSRV, oRSTerceros.FieldGet("Codigo").asInteger()) : std::nullopt) {
        interaction().warning(*no, "");
        return;
    }
    borraFila(oRSTerceros, ansi(u8"¿Desea suprimir el tercero seleccionado?"));
}

std::unique_ptr<TReport> TFldTerceros::Informe() {
    DataSet& ds = oRSTerceros;
    auto rep = informeListado(*this, ds, "Listado de terceros relacionados con la empresa");
    // The columns read the page's own dataset through the reference, so the report walks the
    // browse rows; names go through texto, so non-text values print empty.
    rep->addColumn({ansi(u8"Código")}, [&ds] { return Value::integer(ds.FieldGet("Codigo").asInteger()); }, "999999", 6)
        .align = ReportAlign::Center;
    rep->addColumn({"Nombre"}, [&ds] { return Value::text(texto(ds, "Nombre")); }, {}, 40);
    rep->addColumn({"CIF"}, [&ds] { return Value::text(texto(ds, "Cif")); }, {}, 10);
    return rep;
}


// TLinkSwitch ---------------------------------------------------------------------------------

TLinkSwitch::TLinkSwitch(QWidget* parent, const QString& text) : QLabel(text, parent) {
    // StrongFocus lets the label take keyboard focus, which keyPressEvent needs for Space to
    // toggle it.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    paintColour();
}

void TLinkSwitch::setOn(bool on) {
    // The on state shows only as the underline; the colour tracks hover and enabled state
    // separately.
    on_ = on;
    QFont f = font();
    f.setUnderline(on);
    setFont(f);
}

void TLinkSwitch::mousePressEvent(QMouseEvent* e) {
    // A click toggles only while enabled, and the event is still passed on to QLabel.
    if (isEnabled()) setOn(!on_);
    QLabel::mousePressEvent(e);
}

void TLinkSwitch::keyPressEvent(QKeyEvent* e) {
    // Space toggles and is consumed; other keys, or Space while disabled, go to QLabel.
    if (e->key() == Qt::Key_Space && isEnabled()) {
        setOn(!on_);
        e->accept();
        return;
    }
    QLabel::keyPressEvent(e);
}

void TLinkSwitch::enterEvent(QEnterEvent* e) {
    hover_ = true;
    paintColour();
    QLabel::enterEvent(e);
}

void TLinkSwitch::leaveEvent(QEvent* e) {
    hover_ = false;
    paintColour();
    QLabel::leaveEvent(e);
}

void TLinkSwitch::changeEvent(QEvent* e) {
    // Repaints on enable changes, so a link turns grey the moment its role is unticked.
    if (e->type() == QEvent::EnabledChange) paintColour();
    QLabel::changeEvent(e);
}

void TLinkSwitch::paintColour() {
    QPalette p = palette();
    // Disabled takes precedence over hover: grey when disabled, red under the mouse, blue
    // otherwise.
    long c = !isEnabled() ? kClrLinkDisabled : hover_ ? kClrLinkHover : kClrLink;
    p.setColor(QPalette::WindowText, fromColorRef(c));
    // The Disabled colour group is set too, because Qt paints a disabled widget with that group
    // rather than the active one.
    p.setColor(QPalette::Disabled, QPalette::WindowText, fromColorRef(kClrLinkDisabled));
    setPalette(p);
}

// TFrmTerceros --------------------------------------------------------------------------------

TFrmTerceros::TFrmTerceros(QWidget* owner, DataSet* ds) : TFormInput(owner, ds) {
    SetCaption("Terceros");
    nHelpId = TFldTerceros::kHelpId;
}

void TFrmTerceros::CreateForm() {
    auto* v = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    oCodigo = new TNumEdit(this, "Codigo", "999999");
    oCodigo->setFixedWidth(oCodigo->fontMetrics().horizontalAdvance(QStringLiteral("9999999")) + 16);
    oNombre = campo(this, "Nombre", 40);
    oNombre->setMinimumWidth(340);
    oNombre->setToolTip(toQString("<b>Nombre del tercero</b><br>" +
                                  ansi(u8"Si es persona física deberá introducirlo de la siguiente forma:") +
                                  "<br>Apellido1 Apellido2 Nombre"));
    top->addWidget(etiqueta(this, u8"Código:"), 0, 0);
    top->addWidget(oCodigo, 0, 1, Qt::AlignLeft);
    top->addWidget(etiqueta(this, u8"Nombre:"), 1, 0);
    top->addWidget(oNombre, 1, 1);
    v->addLayout(top);

    oTabs = new QTabWidget(this);
    v->addWidget(oTabs, 1);

    // Identificación
    auto* ident = new QWidget(oTabs);
    auto* gi = new QGridLayout(ident);
    oCifTipo = new TRadioGroup(ident, "CifTipo",
                               {"NIF nacional", "NIF operador intracomunitario", "Pasaporte",
                                ansi(u8"Documento oficial propio expedido por su pais"),
                                "Certificado de residencia fiscal", "Otro documento probatorio"});
    oCif = campo(ident, "Cif", 20);
    oCif->SetUpper(true);
    oCifPais = campo(ident, "CifPais", 2);
    oCifPais->SetUpper(true);
    oCifPais->setFixedWidth(oCifPais->fontMetrics().horizontalAdvance(QStringLiteral("WWW")) + 16);
    gi->addWidget(oCifTipo, 0, 0, 1, 2);
    gi->addWidget(etiqueta(ident, u8"Identificador:"), 1, 0);
    gi->addWidget(oCif, 1, 1);
    gi->addWidget(etiqueta(ident, u8"Código Pais:"), 2, 0);
    gi->addWidget(oCifPais, 2, 1, Qt::AlignLeft);
    gi->setRowStretch(3, 1);
    oTabs->addTab(ident, toQString(ansi(u8"Identificación")));

    // Tipo
    auto* tipo = new QWidget(oTabs);
    auto* gt = new QGridLayout(tipo);
    oPersonaFisica = new TCheckBox(tipo, "PersonaFisica", ansi(u8"Es persona física"));
    oIrpf = new TCheckBox(tipo, "Irpf", "Tiene retenciones a cuenta");
    oIva = new TCheckBox(tipo, "Iva", "Sujeto a IVA");
    oRecargo = new TCheckBox(tipo, "Recargo", "Sujeto a recargo de equivalencia");
    gt->addWidget(oPersonaFisica, 0, 0, 1, 3);
    gt->addWidget(oIrpf, 1, 0, 1, 3);
    gt->addWidget(oIva, 2, 0, 1, 3);
    gt->addWidget(oRecargo, 3, 0, 1, 3);
    const std::string avisoCuenta = ansi(u8"Si deja este campo en blanco se asignará en base al nombre.") + "\n";
    // Lays out one role row: the role box and optional link in column 0, the account field in
    // column 1 and its "..." button in column 2; the new field and button are handed back through
    // the references.
    auto fila = [&](int row, TCheckBox* rol, TLinkSwitch* enlace, const char* campoCuenta, const std::string& aviso,
                    TEdit*& cuenta, QPushButton*& boton) {
        auto* etiq = new QHBoxLayout;
        etiq->setSpacing(4);
        etiq->addWidget(rol);
        if (enlace) etiq->addWidget(enlace);
        etiq->addStretch(1);
        gt->addLayout(etiq, row, 0);
        cuenta = campo(tipo, campoCuenta, 10);
        cuenta->setToolTip(toQString(avisoCuenta + aviso));
        boton = botonPuntos(tipo);
        gt->addWidget(cuenta, row, 1);
        gt->addWidget(boton, row, 2, Qt::AlignLeft);
    };
    oCliente = new TCheckBox(tipo, "Cliente", "Es cliente /");
    oLnkDeudor = new TLinkSwitch(tipo, QStringLiteral("Deudor"));
    oLnkDeudor->setToolTip(toQString(tooltipEnlace("Deudor", "Cliente", "un deudor", "un cliente")));
    fila(4, oCliente, oLnkDeudor, "CuentaCliente",
         "Se creara una nueva cuenta contable de cliente en caso necesario.", oCtaCliente, oBtnCtaCliente);
    oProveedor = new TCheckBox(tipo, "Proveedor", "Es proveedor /");
    oLnkAcreedor = new TLinkSwitch(tipo, QStringLiteral("Acreedor"));
    oLnkAcreedor->setToolTip(toQString(tooltipEnlace("Acreedor", "Proveedor", "un acreedor", "un proveedor")));
    fila(5, oProveedor, oLnkAcreedor, "CuentaProveedor",
         "Se creara una nueva cuenta contable de proveedor en caso necesario.", oCtaProveedor, oBtnCtaProveedor);
    oCriterioCaja = new TCheckBox(tipo, "CriterioCaja", "Criterio de caja para IVA");
    gt->addWidget(oCriterioCaja, 6, 0, 1, 3);
    oTrabajador = new TCheckBox(tipo, "Trabajador", "Es trabajador");
    fila(7, oTrabajador, nullptr, "CuentaTrabajador", "Se creara una nueva cuenta contable en caso necesario.",
         oCtaTrabajador, oBtnCtaTrabajador);
    oSocio = new TCheckBox(tipo, "Socio", "Es socio");
    fila(8, oSocio, nullptr, "CuentaSocio", "Se creara una nueva cuenta contable en caso necesario.", oCtaSocio,
         oBtnCtaSocio);
    oGrupoEmpresa = new TCheckBox(tipo, "GrupoEmpresa", "Pertenece al grupo empresarial");
    gt->addWidget(oGrupoEmpresa, 9, 0, 1, 3);
    gt->setColumnStretch(3, 1);
    gt->setRowStretch(10, 1);
    oTabs->addTab(tipo, QStringLiteral("Tipo"));

    // IRPF
    auto* irpf = new QWidget(oTabs);
    auto* gr = new QGridLayout(irpf);
    oClaveIrpf = new TComboBox(irpf, "ClaveIrpf");
    // The key list starts with an empty choice and skips V, so it holds 26 items: the blank plus
    // 25 letters.
    std::vector<std::string> claves = {""};
    for (char c = 'A'; c <= 'Z'; ++c)
        if (c != 'V') claves.push_back(std::string(1, c));
    oClaveIrpf->SetItems(claves);
    oSubClaveIrpf = campo(irpf, "SubClaveIrpf", 2, "99");
    oSubClaveIrpf->setFixedWidth(oSubClaveIrpf->fontMetrics().horizontalAdvance(QStringLiteral("999")) + 16);
    oPorcentIrpf = new TNumEdit(irpf, "PorcentIrpf", "@E 99.99");
    oPorcentIrpf->setFixedWidth(oPorcentIrpf->fontMetrics().horizontalAdvance(QStringLiteral("999,99")) + 16);
    auto* ayuda = new QPushButton(QStringLiteral("Ayuda sobre clave y subclave"), irpf);
    ayuda->setAutoDefault(false);
    gr->addWidget(etiqueta(irpf, u8"Clave:"), 0, 0);
    gr->addWidget(oClaveIrpf, 0, 1, Qt::AlignLeft);
    gr->addWidget(etiqueta(irpf, u8"Subclave:"), 1, 0);
    gr->addWidget(oSubClaveIrpf, 1, 1, Qt::AlignLeft);
    gr->addWidget(etiqueta(irpf, u8"Porcentaje:"), 2, 0);
    gr->addWidget(oPorcentIrpf, 2, 1, Qt::AlignLeft);
    gr->addWidget(ayuda, 3, 0, 1, 2, Qt::AlignLeft);
    auto* nota = new QGroupBox(QStringLiteral("Nota importante"), irpf);
    auto* nv = new QVBoxLayout(nota);
    auto* notaTexto =
        etiqueta(nota, u8"Tallyra utiliza la clave 'Z' para las rentas o rendimientos procedentes del arrendamiento "
                       u8"de inmuebles urbanos, que luego se liquidan con el modelo 115 y cuyo resumen es el modelo "
                       u8"180.");
    notaTexto->setWordWrap(true);
    nv->addWidget(notaTexto);
    gr->addWidget(nota, 4, 0, 1, 3);
    gr->setColumnStretch(2, 1);
    gr->setRowStretch(5, 1);
    oTabs->addTab(irpf, QStringLiteral("IRPF"));
    // When createDialog gives a form, it is run modally and deleted here; otherwise an information
    // message is shown.
    connect(ayuda, &QPushButton::clicked, this, [this] {
        // The withholding-key help, once its dialog is there.
        if (TForm* f = createDialog("PercepInfo", this)) {
            f->ShowModal();
            delete f;
        } else {
            interaction().info(ansi(u8"Proceso pendiente de realización, disculpe las molestias."), "");
        }
    });

    // Dirección
    auto* dir = new QWidget(oTabs);
    auto* gd = new QGridLayout(dir);
    struct Linea {
        const char8_t* titulo;
        const char* campo;
        int largo;
    };
    const Linea lineas[] = {{u8"Dirección:", "Direccion", 40}, {u8"Población:", "Poblacion", 40},
                            {u8"Provincia:", "Provincia", 20}, {u8"Cod. postal:", "CodPostal", 10},
                            {u8"Pais:", "Pais", 20},           {u8"Email:", "Email", 40},
                            {u8"Teléfono:", "Telefono", 20},   {u8"Fax:", "Fax", 20},
                            {u8"Contacto:", "Contacto", 40}};
    int r = 0;
    for (const Linea& l : lineas) {
        gd->addWidget(etiqueta(dir, l.titulo), r, 0);
        TEdit* e = campo(dir, l.campo, l.largo);
        // The minimum width follows the field length but is capped at 40 average characters, so
        // the 40-long lines and the shorter ones stay readable.
        e->setMinimumWidth(e->fontMetrics().averageCharWidth() * std::min(l.largo, 40) + 16);
        gd->addWidget(e, r++, 1, Qt::AlignLeft);
    }
    gd->setColumnStretch(2, 1);
    gd->setRowStretch(r, 1);
    oTabs->addTab(dir, toQString(ansi(u8"Dirección")));

    // Cartera
    auto* cartera = new QWidget(oTabs);
    auto* gc = new QGridLayout(cartera);
    oFPago = new TComboBox(cartera, "FPagoID");
    std::vector<std::string> formas = {""};
    // The blank first choice is paired with value 0, and each method's value is the number atoll
    // reads from the start of its text.
    std::vector<Value> ids = {Value::integer(0)};
    if (OSRV && OSRV->EstaConectado()) {
        for (const std::string& f : OSRV->ArrayFormasDePago()) {
            formas.push_back(f);
            ids.push_back(Value::integer(std::atoll(f.c_str())));
        }
    }
    oFPago->SetItems(formas);
    oFPago->SetValues(ids);
    gc->addWidget(etiqueta(cartera, u8"Forma de pago/cobro:"), 0, 0);
    gc->addWidget(oFPago, 0, 1, Qt::AlignLeft);
    auto* banco = new QHBoxLayout;
    oBcoIban = campo(cartera, "BcoIban", 4, "@! AA99");
    oBcoCod = campo(cartera, "BcoCod", 4, "9999");
    oBcoSuc = campo(cartera, "BcoSuc", 4, "9999");
    oBcoDC = campo(cartera, "BcoDC", 2, "99");
    oBcoCta = campo(cartera, "BcoCta", 10, "9999999999");
    for (TEdit* e : {oBcoIban, oBcoCod, oBcoSuc, oBcoDC, oBcoCta}) {
        // Each bank field is sized to its maximum length plus one, measured in 'W' widths, plus a
        // small margin.
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(QString(e->maxLength() + 1, QLatin1Char('W'))) + 8);
        banco->addWidget(e);
    }
    banco->addStretch(1);
    gc->addWidget(etiqueta(cartera, u8"Cuenta banco:"), 1, 0);
    gc->addLayout(banco, 1, 1);
    TEdit* plaza = campo(cartera, "BcoPza", 10);
    TEdit* swift = campo(cartera, "Swift", 11);
    swift->SetUpper(true);
    gc->addWidget(etiqueta(cartera, u8"Plaza banco:"), 2, 0);
    gc->addWidget(plaza, 2, 1, Qt::AlignLeft);
    gc->addWidget(etiqueta(cartera, u8"Bic/Swift banco:"), 3, 0);
    gc->addWidget(swift, 3, 1, Qt::AlignLeft);
    gc->setColumnStretch(2, 1);
    gc->setRowStretch(4, 1);
    oTabs->addTab(cartera, QStringLiteral("Cartera"));

    v->addWidget(AddOkCancelButtons());
    oBtnCancel = botonCancelar(this);

    // These six boxes decide what is enabled: the roles control their accounts, VAT feeds the
    // cash-basis rule and IRPF controls the IRPF tab. Any toggle therefore re-runs
    // actualizaControles.
    for (TCheckBox* c : {oCliente, oProveedor, oTrabajador, oSocio, oIva, oIrpf})
        connect(c, &QCheckBox::toggled, this, [this] { actualizaControles(); });
    campoCuenta(oCtaCliente, oBtnCtaCliente, oBtnCancel, 2);
    campoCuenta(oCtaProveedor, oBtnCtaProveedor, oBtnCancel, 3);
    campoCuenta(oCtaTrabajador, oBtnCtaTrabajador, oBtnCancel);
    campoCuenta(oCtaSocio, oBtnCtaSocio, oBtnCancel);
    new FieldLeave(oCodigo, oBtnCancel, [this] { codigoSalida(); });
    new FieldLeave(oCif, oBtnCancel, [this] { cifSalida(); });
}

void TFrmTerceros::actualizaControles() {
    struct Rol {
        TCheckBox* rol;
        TEdit* cuenta;
        QPushButton* boton;
        TLinkSwitch* enlace;
    };
    // Holds the four roles with their controls; Trabajador and Socio have no link switch.
    for (const Rol& r : {Rol{oCliente, oCtaCliente, oBtnCtaCliente, oLnkDeudor},
                         Rol{oProveedor, oCtaProveedor, oBtnCtaProveedor, oLnkAcreedor},
                         Rol{oTrabajador, oCtaTrabajador, oBtnCtaTrabajador, nullptr},
                         Rol{oSocio, oCtaSocio, oBtnCtaSocio, nullptr}}) {
        bool on = r.rol->isChecked();
        r.cuenta->setEnabled(on);
        r.boton->setEnabled(on);
        if (r.enlace) r.enlace->setEnabled(on);
    }
    // Cash basis: only suppliers subject to VAT; cleared otherwise.
    bool caja = oProveedor->isChecked() && oIva->isChecked();
    oCriterioCaja->setEnabled(caja);
    if (!caja && oCriterioCaja->isChecked()) oCriterioCaja->setChecked(false);
    // Tab index 2 is the IRPF page, the third one added, so it is usable only while withholdings
    // are ticked.
    oTabs->setTabEnabled(2, oIrpf->isChecked());
}

bool TFrmTerceros::PreAppend() {
    // New-row defaults are the next free code from the services, subject to VAT, España as
    // country, ES as ID country and ID type 1. actualizaControles runs after them so the enabled
    // state matches these values.
    if (OSRV) oRS->FieldPut("Codigo", Value::integer(OSRV->GetSiguienteTercero()));
    oRS->FieldPut("Iva", Value::logical(true));
    oRS->FieldPut("Pais", Value::text(ansi(u8"España")));
    oRS->FieldPut("CifPais", Value::text("ES"));
    oRS->FieldPut("CifTipo", Value::integer(1));
    actualizaControles();
    oNombre->setFocus();
    return true;
}

bool TFrmTerceros::PreEdit() {
    actualizaControles();
    return true;
}

void TFrmTerceros::codigoSalida() {
    if (!lAppend || !OSRV) return;
    // Applies only to new rows: a code of 0 or empty takes the next free number and stores it,
    // while a code already used beeps and keeps the focus in the field.
    std::int64_t codigo = static_cast<std::int64_t>(oCodigo->GetValue().value_or(0));
    if (codigo == 0) {
        oCodigo->SetValue(static_cast<double>(OSRV->GetSiguienteTercero()));
        oCodigo->StoreToField();
    } else if (OSRV->ExisteTercero(Value::integer(codigo))) {
        interaction().beep();
        refocus(oCodigo);
    }
}

void TFrmTerceros::cifSalida() {
    std::string cif = oCif->GetText();
    // With ID type 1, an ID starting with a digit ticks Es persona física, so "12345678Z" ticks it
    // and "B1234567" leaves the box as it was; the box is never cleared here.
    if (oCifTipo->GetOption() == 1 && !cif.empty() && cif.front() >= '0' && cif.front() <= '9')
        oPersonaFisica->setChecked(true);
}

// Snapshot of the typed values for revisaTercero, read from the controls rather than from the row.
TerceroTecleado TFrmTerceros::tecleado() const {
    TerceroTecleado t;
    t.codigo = static_cast<std::int64_t>(oCodigo->GetValue().value_or(0));
    t.nombre = oNombre->GetText();
    t.cifTipo = oCifTipo->GetOption();
    t.cif = oCif->GetText();
    t.personaFisica = oPersonaFisica->isChecked();
    t.cliente = oCliente->isChecked();
    t.proveedor = oProveedor->isChecked();
    t.trabajador = oTrabajador->isChecked();
    t.socio = oSocio->isChecked();
    t.cuentaCliente = oCtaCliente->GetText();
    t.cuentaProveedor = oCtaProveedor->GetText();
    t.cuentaTrabajador = oCtaTrabajador->GetText();
    t.cuentaSocio = oCtaSocio->GetText();
    t.deudor = oLnkDeudor->isOn();
    t.acreedor = oLnkAcreedor->isOn();
    t.bcoIban = oBcoIban->GetText();
    t.bcoCod = oBcoCod->GetText();
    t.bcoSuc = oBcoSuc->GetText();
    t.bcoDC = oBcoDC->GetText();
    t.bcoCta = oBcoCta->GetText();
    return t;
}

QWidget* TFrmTerceros::campoDe(RevisionTercero::Campo c) const {
    using Campo = RevisionTercero::Campo;
    switch (c) {
        case Campo::Codigo: return oCodigo;
        case Campo::Cif: return oCif;
        case Campo::CuentaCliente: return oCtaCliente;
        case Campo::CuentaProveedor: return oCtaProveedor;
        case Campo::CuentaTrabajador: return oCtaTrabajador;
        case Campo::CuentaSocio: return oCtaSocio;
        case Campo::Banco: return oBcoIban;
    }
    // Used for any value not handled by the switch; the focus then goes to the code.
    return oCodigo;
}

void TFrmTerceros::Accept() {
    // The control checks run first; without services the dialog neither saves nor closes.
    if (!CheckControls() || !OSRV) return;
    RevisionTercero r = revisaTercero(*OSRV, tecleado(), lAppend);
    if (!r.aceptado) {
        if (!r.mensaje.empty()) interaction().warning(r.mensaje, "");
        QWidget* foco = campoDe(r.campo);
        // Walks up from the field to its tab page so that tab is shown before the field takes the
        // focus; fields above the tabs match no page and leave the tab alone.
        for (QWidget* w = foco->parentWidget(); w; w = w->parentWidget())
            if (int i = oTabs->indexOf(w); i >= 0) oTabs->setCurrentIndex(i);
        foco->setFocus();
        return;
    }
    // The role accounts to be created are kept for PostEdit.
    crea = r.crea;
    oRS->FieldPut("Cif", Value::text(r.cif));
    std::string sub = oSubClaveIrpf->GetText();
    // A one-digit subkey is zero-padded, so "5" is stored as "05".
    if (sub.size() == 1) oRS->FieldPut("SubClaveIrpf", Value::text("0" + sub));

    // Saved while the dialog still shows: when a role account cannot be
    // created the save is rolled back and the user can put it right.
    const DataSet::Row tecleados = oRS->editBuffer();
    const bool alta = lAppend;
    const Value codigo = oRS->FieldGet("Codigo");
    // After a successful save, guardado_ makes the base's later Save call return true without
    // saving again, and the dialog closes with OK.
    if (TFormInput::Save()) {
        guardado_ = true;
        End(kResultOk);
        return;
    }
    // A failed new row is appended again, and an edited one is found again by its code and
    // reopened; if it can no longer be found, the typed values are not restored.
    if (alta) {
        oRS->Append();
    } else if (oRS->Locate("Codigo", codigo)) {
        oRS->Edit();
    } else {
        return;
    }
    // Field positions start at 1, so buffer entry 0 goes back to field 1.
    for (std::size_t i = 0; i < tecleados.size(); ++i) oRS->FieldPut(static_cast<int>(i) + 1, tecleados[i]);
}

// Accept has already saved the row when guardado_ is set, so the base is kept from saving a second
// time.
bool TFrmTerceros::Save() { return guardado_ || TFormInput::Save(); }

bool TFrmTerceros::PostEdit() {
    // With no accounts to create, or without services, the save stands as it is.
    if (!crea.alguna() || !OSRV) return true;
    CuentasRol cuentas;
    // The accounts are derived from the saved name. If creating them or reopening the row fails,
    // PostEdit returns false. Only non-empty accounts are written into their columns, followed by
    // one update.
    if (!cuentasTercero(*OSRV, texto(*oRS, "Nombre"), crea, cuentas)) return false;
    if (!oRS->Edit()) return false;
    struct {
        const std::string& cuenta;
        const char* campo;
    } const escritos[] = {{cuentas.cliente, "CuentaCliente"},
                          {cuentas.proveedor, "CuentaProveedor"},
                          {cuentas.trabajador, "CuentaTrabajador"},
                          {cuentas.socio, "CuentaSocio"}};
    for (const auto& e : escritos)
        if (!e.cuenta.empty()) oRS->FieldPut(e.campo, Value::text(e.cuenta));
    return oRS->Update();
}

}  // namespace tallyra
