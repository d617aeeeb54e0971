// An operation on a portfolio effect (see tefectooper.h): loading the line,
// the portfolio sub-accounts, the entry of each change of state, its checks
// and the save.
#include "portfolio/tefectooper.h"

#include "core/date.h"
#include "core/error.h"
#include "core/interaction.h"
#include "core/round.h"
#include "core/text.h"
#include "entries/tasientocontable.h"
#include "entries/valores.h"
#include "portfolio/configuracion.h"
#include "portfolio/tefecto.h"
#include "portfolio/tremesa.h"
#include "services/cartera.h"
#include "services/contaservicios.h"
#include "services/cuentas.h"
#include "services/sqlconditions.h"

namespace tallyra {

namespace {

// Ends each validation message so that several reasons stack one per line in cError, and ends the
// messages that the save path adds.
const std::string kCrLf = "\r\n";

using cartera::textoConfig;
using valores::texto;

// An empty day gives year 0, so an unset operation date also fails ValidaEfecto's check against
// the company's period, besides the 'Fecha no asignada' message.
int anioDe(std::int32_t dia) { return dia == kEmptyDay ? 0 : fromDayNumber(dia).year; }

// Each factory call makes a new shared object bound to the given services; registraCartera hands
// both factories to TContaServicios.
std::shared_ptr<TEfectoOper> fabricaOper(TContaServicios& srv) { return std::make_shared<TEfectoOper>(srv); }

std::shared_ptr<TEfecto> fabricaEfecto(TContaServicios& srv, std::int64_t apunte) {
    return std::make_shared<TEfecto>(srv, apunte);
}

}  // namespace

// Installs both factories and then registers the remittance objects; it runs once during static
// initialisation through the registrado flag below.
void registraCartera() {
    TContaServicios::SetFabricaEfectoOper(&fabricaOper);
    TContaServicios::SetFabricaEfecto(&fabricaEfecto);
    registraRemesas();
}

namespace {
// Registered when this library is linked in: every program that uses the
// portfolio objects pulls in this file.
const bool registrado = (registraCartera(), true);
}  // namespace

// Lifecycle -------------------------------------------------------------------------------

TEfectoOper::TEfectoOper(TContaServicios& srv) : srv_(srv) {
    (void)registrado;
    // Read once per object and not cleared by Init. It is the debit account when a collection
    // leaves state 5, and ValidaEfecto names it when it is empty.
    cCtaDeudDto_ = textoConfig(srv_, "CtaDeuEfeDes");
    // Everything else starts empty, so a new operation has no line, type, states or bank until the
    // setters give them.
    Init();
}

// Resetting drops the cached entry object along with the rest of the operation state.
TEfectoOper::~TEfectoOper() { Init(); }

// Clears the whole operation. lConDetalle is re-read on each reset and is false when the
// configuration set is not open. That flag decides the shape of the sub-account codes that
// MezClaCuenta builds.
void TEfectoOper::Init() {
    asiento_.reset();
    nTipo_ = 0;
    cDiario.clear();
    dFechaApu = dFechaPago = kEmptyDay;
    limpiaApunte();
    cBcoCuenta.clear();
    cBcoCCC.clear();
    cLastCuenta.clear();
    cError.clear();
    nEfecto = 0;
    nAsientoGen = 0;
    nEstadoNew_ = nEstadoOld_ = 0;
    nBancoID_ = 0;
    const DataSet& config = srv_.oRSConfig();
    lConDetalle = config.IsOpen() && config.FieldGet("CarteraConDetalle").deref().asLogical();
}

void TEfectoOper::ShowError(std::string_view titulo) { srv_.ShowError(titulo, cError); }

// Setters -----------------------------------------------------------------------------------

void TEfectoOper::SetTipo(int tipo) {
    // Type 1 takes the collections journal and type 2 the payments journal. Any other value leaves
    // cDiario empty, which ValidaEfecto reports as 'Diario no asignado'.
    nTipo_ = tipo;
    cDiario = tipo == 1 ? textoConfig(srv_, "DiarioEfeComCob") : tipo == 2 ? textoConfig(srv_, "DiarioEfeComPag") : "";
    // The cached entry was built for the previous type, so it is dropped and GetAsiento rebuilds
    // it from the current values.
    asiento_.reset();
}

// Changing a state changes the entry's accounts, so the cached entry has to go.
void TEfectoOper::SetEstadoNew(int estado) {
    nEstadoNew_ = estado;
    asiento_.reset();
}

// The old state picks the debit of a collection (state 5 leads to the discount account), so the
// cached entry is dropped here too.
void TEfectoOper::SetEstadoOld(int estado) {
    nEstadoOld_ = estado;
    asiento_.reset();
}

// Clears only the line's data. SetApunte calls it when the line cannot be read, so a failed load
// never leaves the previous line's values behind.
void TEfectoOper::limpiaApunte() {
    nApunte_ = 0;
    cApuCuenta.clear();
    cApuDescrip.clear();
    cApuTipo.clear();
    nApuImporte = 0;
    nFPagoID = 0;
    nAsiento_ = 0;
    lEsEfecto = lEsEfGirado = false;
}

// Reads the line joined to its payment method. The inner join means a line without a payment
// method finds no row and is treated like a missing line.
void TEfectoOper::SetApunte(std::int64_t id) {
    asiento_.reset();
    Row r;
    // With no connection, r stays empty and the same 'not found' error follows.
    if (TMyDataSource* db = srv_.GetDSEmpresa(); db && db->lConnected()) {
        try {
            r = db->QueryRow(
                "SELECT a.Cuenta, a.Concepto, a.Importe, a.FPagoID, f.EfectoComercial, f.EfectoGirado, a.Tipo, "
                "a.Asiento FROM Apuntes a JOIN FormasDePago f ON f.FPagoID = a.FPagoID WHERE a.ID = ?",
                {Value::integer(id)});
        } catch (const RuntimeError&) {
            // A failing query counts as 'not found' instead of propagating.
            r.clear();
        }
    }
    if (r.empty()) {
        // nApunte_ ends at 0, so ValidaEfecto later stops with 'Número de apunte no asignado'.
        // GrabaEfecto stops earlier, because cError is already set.
        cError = ansi(u8"No se encontró el apunte contable o éste no tiene forma de pago asignada");
        limpiaApunte();
        return;
    }
    nApunte_ = id;
    // Account and side are trimmed so that the prefix tests (43/44, 40/41) and the comparisons
    // with "D"/"H" in construyeAsiento work on padded values.
    cApuCuenta = sqlcond::allTrim(texto(r[0]));
    cApuDescrip = texto(r[1]);
    // The amount is kept to cents; construyeAsiento rounds it again for each entry line.
    nApuImporte = Round(r[2].deref().asNumber(), 2);
    nFPagoID = r[3].deref().asInteger();
    lEsEfecto = r[4].deref().asLogical();
    lEsEfGirado = r[5].deref().asLogical();
    cApuTipo = sqlcond::allTrim(texto(r[6]));
    nAsiento_ = r[7].deref().asInteger();
}

// A code of 0 or an unknown bank clears all bank data. An empty cBcoCuenta then makes ValidaEfecto
// refuse state 7.
void TEfectoOper::SetBanco(std::int64_t codigo) {
    Record banco = codigo != 0 ? srv_.GetBancoInfo(codigo) : Record();
    if (banco.empty()) {
        nBancoID_ = 0;
        cBcoCuenta.clear();
        cBcoCCC.clear();
        return;
    }
    nBancoID_ = codigo;
    cBcoCuenta = sqlcond::allTrim(banco.text("CtaConta"));
    // The concatenated bank codes travel only on the line that records the payment of a cash-basis
    // invoice.
    cBcoCCC = banco.text("CodIban") + banco.text("CodBanco") + banco.text("CodSuc") + banco.text("CodDC") +
              banco.text("CodCuenta");
}

// Sub-accounts -------------------------------------------------------------------------------

std::string TEfectoOper::MezClaCuenta(std::string_view cSufijo, std::string_view cCuenta) {
    // The code is the item account's first two characters plus the suffix. With detail, characters
    // 4 to 9 of the item account follow: for 4300001234 and suffix 12 that gives 4312 + 001234 =
    // 4312001234. Without detail, FORMATCUENTA shapes the prefix alone.
    const std::string cuenta(cCuenta);
    const std::string prefijo = cuenta.substr(0, 2) + std::string(cSufijo);
    const std::string codigo = lConDetalle ? prefijo + (cuenta.size() > 4 ? cuenta.substr(4, 6) : std::string())
                                           : FORMATCUENTA(prefijo);
    // An existing account is reused as is; only a missing one is created below.
    if (srv_.ExisteCuenta(codigo)) return codigo;

    const std::string porAsignar = "Cuenta por asignar ???";
    // The name that nombreCuentaCartera gives the prefix; an empty result counts as none.
    const std::string enTabla = nombreCuentaCartera(prefijo);
    std::string nombre;
    if (lConDetalle) {
        std::string c = cuenta, n;
        double debe = 0, haber = 0;
        // With detail, the name joins the table name (or the item account) with the item account's
        // name. If the account cannot be read, the placeholder is used instead.
        if (srv_.GetCuentaInfo(c, n, debe, haber))
            nombre = !enTabla.empty() ? enTabla + " " + n : cuenta + ": " + n;
        else
            nombre = porAsignar;
    } else {
        nombre = !enTabla.empty() ? enTabla : porAsignar;
    }
    // The name is cut to 60 characters and then trailing spaces are removed; a name made only of
    // spaces becomes empty.
    if (nombre.size() > 60) nombre.resize(60);
    nombre.erase(nombre.find_last_not_of(' ') + 1);

    // The account is created on the debit side for collections and the credit side for payments.
    // On failure the code is still returned, but cError is set, and construyeAsiento checks cError
    // before building the entry.
    if (!srv_.NuevaCuenta(codigo, nombre, nTipo_ == 1 ? "D" : "H", false))
        cError = ansi(u8"Error en creación de cuenta ") + codigo;
    return codigo;
}

// The holding account: the account on the item's side of the last operation
// that posted an entry. A history row without an entry (a payable returned
// unpaid) moved nothing, and a row being rewritten is replaced by this one.
// An operation whose entry is gone leaves the bill nowhere known: the next
// one stops rather than take the bill's own account.
std::string TEfectoOper::leeCuentaActual() {
    // The previous reason is cleared so that a stale one cannot block this operation.
    sinAsientoPrevio_.clear();
    TMyDataSource* db = srv_.GetDSEmpresa();
    // Without a data source the bill is taken to be still on its own account.
    if (!db) return cApuCuenta;
    std::string sql =
        "SELECT e.AsientoGen, e.NewEstadoID, e.Tipo, IFNULL(n.Nombre, '') FROM Efectos e "
        "LEFT JOIN EstadoEfectos n ON n.EstadoEfectoID = e.NewEstadoID WHERE e.ApunteID = ? AND e.AsientoGen <> 0";
    Params p{Value::integer(nApunte_)};
    // When rewriting history row nEfecto, only earlier rows count, so the row's own entry does not
    // point at itself.
    if (nEfecto != 0) {
        sql += " AND e.EfectoID < ?";
        p.push_back(Value::integer(nEfecto));
    }
    sql += " ORDER BY e.EfectoID DESC LIMIT 1";
    const Row g = db->QueryRow(sql, p);
    // With no earlier posting row (for instance the first change of state), the bill still sits on
    // the item's own account.
    if (g.empty()) return cApuCuenta;
    const std::int64_t previo = g[0].deref().asInteger();
    // The holding account is the line of that entry on the same side as the original line. For a
    // collection that is the debit line, which is the sub-account debited by that change.
    const Row r = db->QueryRow("SELECT Cuenta FROM Apuntes WHERE Asiento = ? AND Tipo = ? LIMIT 1",
                               {Value::integer(previo), Value::text(cApuTipo)});
    // The entry is gone: the reason is stored, and the empty account returned here makes
    // construyeAsiento stop.
    if (r.empty()) {
        const int estado = static_cast<int>(g[1].deref().asInteger());
        sinAsientoPrevio_ = ansi(u8"No se encontró el asiento ") + std::to_string(previo) + " del paso al estado '" +
                            nombreEstadoEfecto(texto(g[3]), estado, static_cast<int>(g[2].deref().asInteger())) +
                            "' del efecto de la cuenta " + cApuCuenta + " del asiento " + std::to_string(nAsiento_) +
                            ansi(u8": no se sabe en qué cuenta está el efecto. Anule antes en Cartera ese estado del "
                                 u8"efecto.");
        return {};
    }
    // A blank account on the found line falls back to the item's account.
    const std::string c = sqlcond::allTrim(texto(r[0]));
    return c.empty() ? cApuCuenta : c;
}

// The entry ----------------------------------------------------------------------------------

std::shared_ptr<TAsientoContable> TEfectoOper::GetAsiento() {
    // The cached entry is reused until a setter or Init resets it.
    if (asiento_) return asiento_;
    // Errors thrown while reading or creating accounts become a null entry with cError set.
    try {
        return construyeAsiento();
    } catch (const RuntimeError&) {
        // A failing read or account creation: the connection says why.
        TMyDataSource* ds = srv_.GetDSEmpresa();
        // The connection's own error text is preferred over the generic message.
        cError = ds ? connectionErrorText(ds) : std::string();
        if (cError.empty()) cError = "No se pudo crear el asiento contable";
        return nullptr;
    }
}

std::shared_ptr<TAsientoContable> TEfectoOper::construyeAsiento() {
    // These checks repeat in ValidaEfecto, but GetAsiento can also be reached directly.
    if (nAsiento_ == 0) {
        cError = "Asiento original no asignado";
        return nullptr;
    }
    if (nTipo_ == 0) {
        cError = "Tipo (Cobro/Pago) no asignado";
        return nullptr;
    }
    // The holding account is read before anything else because several states credit it; its
    // failure reason is copied into cError.
    cLastCuenta = leeCuentaActual();
    if (!sinAsientoPrevio_.empty()) {
        cError = sinAsientoPrevio_;
        return nullptr;
    }
    const bool cobro = nTipo_ == 1;
    if (cobro) {
        // A collection must come from a debit line on a 43/44 account, and a payment from a credit
        // line on a 40/41 account. Anything else is refused before any sub-account is created.
        if (cApuTipo != "D" || !(cApuCuenta.starts_with("43") || cApuCuenta.starts_with("44"))) {
            cError = "Incongruencia con el asiento original, el apunte " + ansi(u8"debería") +
                     " ser sobre la cuenta 43 o 44 y por el DEBE.";
            return nullptr;
        }
    } else if (cApuTipo != "H" || !(cApuCuenta.starts_with("40") || cApuCuenta.starts_with("41"))) {
        cError = "Incongruencia con el asiento original, el apunte " + ansi(u8"debería") +
                 " ser sobre la cuenta 40 o 41 y por el HABER.";
        return nullptr;
    }

    // States without a case here (for example a payable's state 6) leave both sides empty, and the
    // entry gets no lines.
    std::string debe, haber;
    auto sub = [&](const char* sufijo) { return MezClaCuenta(sufijo, cApuCuenta); };
    if (cobro) {
        switch (nEstadoNew_) {
            // States 1 and 2 start from 'Por asignar', so the bill is still on the item account,
            // which is credited directly. Later states credit the holding account.
            case 1: debe = sub("10"), haber = cApuCuenta; break;
            case 2: debe = sub("16"), haber = cApuCuenta; break;
            case 3: debe = sub("10"), haber = cLastCuenta; break;
            case 4: debe = sub("12"), haber = cLastCuenta; break;
            case 5: debe = sub("11"), haber = cLastCuenta; break;
            case 6: debe = sub("15"), haber = cLastCuenta; break;
            // Collecting a bill that was in 'Gestión de descuento' (5) debits the configured
            // discount account; any other collection debits the bank. An empty account here leaves
            // the entry without lines.
            case 7: debe = nEstadoOld_ == 5 ? cCtaDeudDto_ : cBcoCuenta, haber = cLastCuenta; break;
            case 8: debe = sub("60"), haber = cLastCuenta; break;
            case 9: debe = sub("17"), haber = cLastCuenta; break;
            default: break;
        }
    } else {
        switch (nEstadoNew_) {
            // Payables mirror collections: the bill moves into the sub-account from the item
            // account (state 1) or the holding account (state 4), and payment (7) credits the
            // bank.
            case 1: debe = cApuCuenta, haber = sub("10"); break;
            case 4: debe = cLastCuenta, haber = sub("12"); break;
            case 7: debe = cLastCuenta, haber = cBcoCuenta; break;
            default: break;
        }
    }
    bool criterioCaja = false;
    // Cash-basis invoices matter only for a collection or payment; the original entry is the one
    // that is checked.
    if (nEstadoNew_ == 7) criterioCaja = srv_.CriterioCajaEnFactura(nAsiento_);
    // Catches a failure from MezClaCuenta's account creation before any entry is made.
    if (!cError.empty()) return nullptr;

    // The entry carries the journal of the type and the operation date.
    auto a = srv_.NuevoAsiento();
    a->cDiario = cDiario;
    a->dFecha = dFechaApu;
    // Both accounts are needed; otherwise the entry stays empty, and ValidaEfecto decides whether
    // that is allowed.
    if (!debe.empty() && !haber.empty()) {
        const double importe = Round(nApuImporte, 2);
        for (const auto& [cuenta, lado] : {std::pair{debe, "D"}, std::pair{haber, "H"}}) {
            // The collection or payment of a cash-basis invoice is recorded
            // with the entry, on the line that leaves the holding account.
            const bool pago = criterioCaja && cuenta == cLastCuenta;
            // Only the line leaving the holding account carries the original entry and the bank
            // codes: the credit line of a collection, the debit line of a payment.
            a->AddLinea({cuenta, cApuDescrip, lado, importe, 0, kEmptyDay, kEmptyDay, pago ? nAsiento_ : 0,
                         pago ? cBcoCCC : std::string()});
        }
    }
    // Cached, so ValidaEfecto and GrabaAsiento work on the same entry object.
    asiento_ = a;
    return asiento_;
}

// Validation ---------------------------------------------------------------------------------

bool TEfectoOper::ValidaEfecto() {
    // The first checks stop at once with a single message; the rule checks below accumulate
    // messages.
    if (nApunte_ == 0) {
        cError = ansi(u8"Número de apunte no asignado") + kCrLf;
        return false;
    }
    if (nAsiento_ == 0) {
        cError = "Asiento original no asignado";
        return false;
    }
    // Building the entry may create sub-accounts and may fail. A missing previous entry is
    // reported word for word.
    auto asiento = GetAsiento();
    if (!asiento) {
        // A missing previous entry is said as it is: the user has to act on it.
        cError = (sinAsientoPrevio_.empty() ? std::string("No se pudo crear el asiento contable") : sinAsientoPrevio_) +
                 kCrLf;
        return false;
    }
    if (nTipo_ == 0) {
        cError = "Tipo (Cobro/Pago) no asignado" + kCrLf;
        return false;
    }
    // Each broken rule adds its own line. For example, a payable moving from 0 to 5 gets two
    // messages: one for the transition and one because state 5 is not allowed for payables.
    const bool cobro = nTipo_ == 1;
    const int n = nEstadoNew_, v = nEstadoOld_;
    std::string m;
    auto falla = [&](std::u8string_view texto) { m += ansi(texto) + kCrLf; };
    if (cDiario.empty()) falla(u8"Diario no asignado");
    if (dFechaApu == kEmptyDay) falla(u8"Fecha no asignada");
    // The operation date's year may not be earlier than the company's period.
    if (anioDe(dFechaApu) < srv_.Periodo()) falla(u8"Fecha inválida: el año ha de ser igual o mayor que el de la empresa");
    if (n == 0) falla(u8"El nuevo estado no puede ser 'Por asignar'");
    if (n == v) falla(u8"Nuevo y viejo estado son idénticos");
    // The transition table follows. 'Por gestionar' (1) and 'Por aceptar' (2) start only from 'Por
    // asignar' (0), and 'Aceptado' (3) only from 2.
    if (n == 1 && v != 0) falla(u8"El cambio al estado 'Por gestionar' es sólo posible desde el estado 'Por asignar'");
    if (n == 2 && v != 0) falla(u8"El cambio al estado 'Por aceptar' es sólo posible desde el estado 'Por asignar'");
    if (n == 3 && v != 2) falla(u8"El cambio al estado 'Aceptado' es sólo posible desde el estado 'Por aceptar'");
    if (cobro && n == 4 && v != 3 && v != 1)
        falla(u8"El cambio en efectos a cobrar al estado 'Gestión de cobro' es sólo posible desde el estado "
              u8"'Aceptado' o 'Por gestionar'");
    if (!cobro && n == 4 && v != 1 && v != 0)
        falla(u8"El cambio en efectos a pagar al estado 'Gestión de pago' es sólo posible desde el estado Por "
              u8"gestionar' o 'Sin Asignar'");
    if (n == 5 && v != 3 && v != 1)
        falla(u8"El cambio al estado 'Gestión de descuento' es sólo posible desde el estado 'Aceptado' o 'Por "
              u8"gestionar'");
    if (n == 6 && v != 4 && v != 5)
        falla(u8"El cambio al estado 'Devuelto' es sólo posible desde el estado 'Gestión de cobro' o 'Gestión de "
              u8"descuento'");
    // Collected/paid is reachable from any state below 7, and it also needs a bank account and a
    // payment date.
    if (n == 7 && v >= 7)
        falla(u8"El cambio al estado 'Cobrado/Pagado' no es posible desde estados de 'Incobrable' o 'Renegociado'");
    if (n == 7 && cBcoCuenta.empty()) falla(u8"Cuenta bancaria no asignada en la operación de Cobro/Pago del efecto");
    if (n == 7 && dFechaPago == kEmptyDay)
        falla(u8"Fecha de pago no asignada en la operación de Cobro/Pago del efecto");
    // A move from 8 to 8 is already caught by the 'identical states' rule.
    if (n == 8 && (v == 7 || v == 9))
        falla(u8"El cambio al estado 'Incobrable' no es posible desde el estado 'Cobrado/Pagado' o 'Renegociado'");
    if (n == 9 && v != 6 && v != 8)
        falla(u8"El cambio al estado 'Renegociado' es sólo posible desde el estado 'Devuelto' o 'Incobrable'");
    // Together these checks leave payables only states 1, 4, 6 and 7.
    if (!cobro && (n == 2 || n == 3)) falla(u8"Los estados 'Por Aceptar' o 'Aceptado' no son admitidos en efectos a pagar");
    if (!cobro && n == 5) falla(u8"El estado 'En gestión de descuento' no es admitido en efectos a pagar");
    if (!cobro && (n == 8 || n == 9))
        falla(u8"Los estados 'Incobrables' o 'Renegociado' no son admitidos en efectos a pagar");
    // Every change but a payable's return moves the amount: a state is never
    // recorded without the entry that says where the item went.
    if (m.empty() && asiento->NumLineas() == 0 && (cobro || n != 6)) {
        // An entry without lines is reported only when no rule failed. An unset discount account
        // gets a specific message.
        if (cobro && n == 7 && v == 5 && cCtaDeudDto_.empty())
            falla(u8"No está definida la cuenta contable para Deudas por efectos descontados");
        else
            falla(u8"No se pudo crear el asiento contable");
    }
    // cError is replaced by the full list; it is empty on success.
    cError = m;
    return m.empty();
}

// Saving -------------------------------------------------------------------------------------

bool TEfectoOper::GrabaAsiento() {
    // Without an entry object nothing can be saved; the reason is whatever set cError.
    auto a = oAsiento();
    if (!a) return false;
    // Rewriting: nAsientoGen is the entry of an existing history row.
    if (nAsientoGen != 0) {
        // Rewriting an operation: its history row lets go of the entry it
        // made (the file keeps an operation's entry while its row names it),
        // which then goes. Only that row's own entry is rewritten.
        TMyDataSource* db = srv_.GetDSEmpresa();
        // The row must exist, belong to this line and still name this entry; otherwise another
        // operation's entry could be deleted.
        if (!db || nEfecto == 0 ||
            db->QueryRow("SELECT 1 FROM Efectos WHERE EfectoID = ? AND ApunteID = ? AND AsientoGen = ?",
                         {Value::integer(nEfecto), Value::integer(nApunte_), Value::integer(nAsientoGen)})
                .empty()) {
            cError = "El asiento " + std::to_string(nAsientoGen) + ansi(u8" no es el que generó la operación ") +
                     std::to_string(nEfecto) + " del efecto: no se puede rehacer." + kCrLf;
            return false;
        }
        // The row's reference has to be cleared before the entry can be deleted.
        db->Execute("UPDATE Efectos SET AsientoGen = NULL WHERE EfectoID = ?", {Value::integer(nEfecto)});
        // On failure nAsientoGen keeps the old number; GrabaEfecto restores its saved copy anyway.
        if (!srv_.BorraAsiento(nAsientoGen, false)) return false;
        nAsientoGen = 0;  // a rewrite that posts nothing leaves no entry behind
    }
    // An entry without lines posts nothing. nAsientoGen stays 0 and the history row stores a null
    // AsientoGen.
    if (a->NumLineas() == 0) return true;
    a->cDiario = cDiario;
    a->dFecha = dFechaApu;
    if (!a->GrabaAsiento(false)) return false;
    // The new number goes into the history row written next.
    nAsientoGen = a->nAsiento;
    // States 7 to 9 mark the line with CambiaEstadoConc, passing the payment date only for 7. A
    // failure here is only reported and does not stop the save.
    if (nEstadoNew_ >= 7 && nEstadoNew_ <= 9) {
        const std::int32_t pago = nEstadoNew_ == 7 ? dFechaPago : kEmptyDay;
        if (!srv_.CambiaEstadoConc(nApunte_, true, pago, false))
            interaction().info("Error no grave: No se pudo marcar el estado de conciliado en apunte " +
                                   std::to_string(nApunte_),
                               ansi(u8"Información"));
    }
    return true;
}

// Why the bill may not move on: an entry settled its line, or a line of its
// operations, by matching (a merge settles only bills already renegotiated,
// which move no further); empty when none did.
std::string TEfectoOper::saldadoPorCobro(TMyDataSource& db) {
    // Looks at the line itself and at the lines of every entry its operations posted, keeping
    // those matched (Punteo nonzero) whose matching entry still exists. The ordering puts the line
    // itself first.
    const Value id = Value::integer(nApunte_);
    const Row r = db.QueryRow(
        "SELECT s.ID, s.Cuenta, s.Asiento, s.PunteoAsiento FROM Apuntes s WHERE (s.ID = ? OR s.Asiento IN "
        "(SELECT e.AsientoGen FROM Efectos e WHERE e.ApunteID = ? AND e.AsientoGen IS NOT NULL)) AND s.Punteo <> 0 "
        "AND EXISTS (SELECT 1 FROM Apuntes x WHERE x.Asiento = s.PunteoAsiento) ORDER BY s.ID <> ?, s.ID LIMIT 1",
        {id, id, id});
    // Nothing matched, so there is no objection.
    if (r.empty()) return {};
    std::string motivo = "El efecto de la cuenta " + cApuCuenta + " del asiento " + std::to_string(nAsiento_) +
                         ansi(u8" ya está saldado por el asiento ") + std::to_string(r[3].deref().asInteger());
    // When the match is on an operation's line, the message also names that line's account and
    // entry.
    if (r[0].deref().asInteger() != nApunte_)
        motivo += ", que " + ansi(u8"concilió") + " su apunte de la cuenta " + sqlcond::allTrim(texto(r[1])) +
                  " del asiento " + std::to_string(r[2].deref().asInteger());
    return motivo + ": suprima antes ese asiento";
}

// Collected, paid or moved on here as well, a bill the remittance's expiry
// collects or returns would bring its money a second time.
std::string TEfectoOper::enRemesaEnviada(TMyDataSource& db) {
    // Only a sent remittance that has not expired holds its bills.
    const Row r = db.QueryRow("SELECT r.RemesaID, r.FecCobrada IS NOT NULL, r.Operacion FROM Apuntes a JOIN Remesas r "
                              "ON r.RemesaID = a.RemesaID WHERE a.ID = ? AND r.FecEnviada IS NOT NULL AND "
                              "r.FecVencida IS NULL",
                              {Value::integer(nApunte_)});
    // No such remittance, or it is the one whose step is making this change: no objection.
    if (r.empty() || r[0].deref().asInteger() == nRemesaEnPaso) return {};
    const bool cobrada = r[1].deref().asInteger() != 0;
    const std::string estado = !cobrada ? "Enviada" : r[2].deref().asInteger() < 3 ? "Cobrada" : "Pagada";
    return ansi(u8"El efecto pertenece a la remesa ") + std::to_string(r[0].deref().asInteger()) +
           ", ya enviada (estado " + estado + ansi(u8"): cambia de estado con los pasos de la remesa.");
}

// Any earlier error (for example a failed SetApunte) blocks the save, until Init clears cError.
bool TEfectoOper::GrabaEfecto(bool lTrans) {
    if (!cError.empty()) return false;
    // Validation runs before the write, so a refused change opens no transaction.
    if (!ValidaEfecto()) return false;
    TMyDataSource* ds = srv_.GetDSEmpresa();
    // Kept so that a failed or rolled-back save does not leave a number for an entry that was
    // never stored.
    const std::int64_t generadoAntes = nAsientoGen;
    // The body runs inside Escribe; lTrans false joins the caller's transaction. A false return
    // from the body makes ok false.
    bool ok = srv_.Escribe(
        "Grabar efecto", lTrans,
        [&](TMyDataSource& db) {
            const Value id = Value::integer(nApunte_);
            // Two open pages must not apply a change from a state the item has left.
            Row r = db.QueryRow(
                "SELECT a.EstadoID, e.Nombre FROM Apuntes a LEFT JOIN EstadoEfectos e ON e.EstadoEfectoID = a.EstadoID "
                "WHERE a.ID = ?",
                {id});
            if (r.empty()) {
                cError = ansi(u8"No se encontró el apunte contable o éste no tiene forma de pago asignada");
                return false;
            }
            // A null stored state is accepted as any starting state.
            if (!r[0].deref().isNil() && r[0].deref().asInteger() != nEstadoOld_) {
                const int actual = static_cast<int>(r[0].deref().asInteger());
                cError = ansi(u8"El efecto ya no está en el estado de partida de la operación: su estado actual es '") +
                         nombreEstadoEfecto(texto(r[1]), actual, nTipo_) + "'" + kCrLf;
                return false;
            }
            // A bill a collection or payment entry already settled by
            // matching (its own line, or one its operations posted) is the
            // company's, not the portfolio's: moved on here, collected, paid,
            // sent or merged, its money would come a second time.
            if (std::string saldado = saldadoPorCobro(db); !saldado.empty()) {
                cError = saldado + kCrLf;
                return false;
            }
            if (std::string remesa = enRemesaEnviada(db); !remesa.empty()) {
                cError = remesa + kCrLf;
                return false;
            }
            // The entry is posted inside the same write as the history row and the line update.
            if (!GrabaAsiento()) {
                // The entry object or the data services have shown the reason.
                if (cError.empty()) {
                    auto a = oAsiento();
                    cError = a && !a->cError.empty() ? a->cError : srv_.cErrorMsg;
                }
                if (cError.empty()) cError = "No se pudo crear el asiento contable" + kCrLf;
                return false;
            }
            // An operation that posted no entry stores a null AsientoGen.
            const Value generado = nAsientoGen != 0 ? Value::integer(nAsientoGen) : Value();
            const Value fechaOp = Value::date(dFechaApu);
            // nEfecto 0 adds a new history row; otherwise the existing row is rewritten, keeping
            // its line and original entry.
            if (nEfecto == 0) {
                db.Execute(
                    "INSERT INTO Efectos (ApunteID, Asiento, Tipo, NewEstadoID, OldEstadoID, FechaOp, AsientoGen) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?)",
                    {id, Value::integer(nAsiento_), Value::integer(nTipo_), Value::integer(nEstadoNew_),
                     Value::integer(nEstadoOld_), fechaOp, generado});
            } else {
                db.Execute(
                    "UPDATE Efectos SET Tipo = ?, NewEstadoID = ?, OldEstadoID = ?, FechaOp = ?, AsientoGen = ? "
                    "WHERE EfectoID = ?",
                    {Value::integer(nTipo_), Value::integer(nEstadoNew_), Value::integer(nEstadoOld_), fechaOp,
                     generado, Value::integer(nEfecto)});
            }
            // Only a collection or payment leaves a payment date on the line.
            const Value pago = nEstadoNew_ == 7 && dFechaPago != kEmptyDay ? Value::date(dFechaPago) : Value();
            // Every save sets the line's state. Any new state but 7 clears FecPago, so moving on
            // to 8 or 9 removes the payment date.
            db.Execute("UPDATE Apuntes SET EstadoID = ?, FecPago = ? WHERE ID = ?",
                       {Value::integer(nEstadoNew_), pago, id});
            return true;
        },
        /*silencioso=*/true);
    // The reason falls back from the body's message to the connection's error and then to the
    // generic text. The connection's errors are cleared afterwards, and the entry number is
    // restored because nothing was stored.
    if (!ok) {
        if (cError.empty() && ds) cError = connectionErrorText(ds);
        if (cError.empty()) cError = "No hay ninguna empresa activa";
        if (ds) ds->ClearErrors();
        nAsientoGen = generadoAntes;
        return false;
    }
    // Inside a caller's transaction the commit comes later, so the number is watched until it
    // does.
    if (!lTrans) vigilaTransaccion(generadoAntes);
    return true;
}

// Inside a caller's transaction, a rollback undoes the posting: the object
// forgets the entry number it took.
void TEfectoOper::vigilaTransaccion(std::int64_t generadoAntes) {
    // Without a data source there is no transaction to watch.
    TMyDataSource* ds = srv_.GetDSEmpresa();
    if (!ds) return;
    // The weak pointer tells the callback whether this object still exists, so a rollback after
    // its destruction touches nothing.
    std::weak_ptr<int> vida = vida_;
    // Restored only if unchanged since, so a number from a later save is not overwritten by this
    // rollback.
    const std::int64_t numero = nAsientoGen;
    ds->OnTransactionEnd([this, vida, generadoAntes, numero](bool confirmada) {
        // A confirmed transaction, or an object already destroyed, needs nothing done.
        if (confirmada || vida.expired()) return;
        if (nAsientoGen == numero) nAsientoGen = generadoAntes;
    });
}

}  // namespace tallyra
