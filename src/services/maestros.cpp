// Writes of the data services on master data and journal lines: new accounts
// and third parties, single fields of third parties, reconciliation, hold,
// colour and label changes of journal lines, the deletion of accounts,
// entries, whole journals and all movements, and entry notes. Each follows
// the write pattern (Escribe): its own transaction unless it joins the
// caller's, rolled back and reported under its title on any error.
#include <strings.h>

#include <algorithm>
#include <functional>

#include "core/text.h"
#include "services/borrado.h"
#include "services/cartera.h"
#include "services/cierres.h"
#include "services/contaservicios.h"
#include "services/cuentas.h"
#include "services/informesutil.h"
#include "services/sqlconditions.h"
#include "services/usos.h"

namespace tallyra {

namespace {

using informes::texto;
using sqlcond::allTrim;

bool sonDigitos(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// A third party carrying the table's defaults: one is inserted inside a
// savepoint, read back and taken away again, so that SQLite itself evaluates
// the defaults and the values come back typed as a stored row would.
// `codigo` gives the code for the row tried (nil: the database's own).
Record terceroEnBlanco(TMyDataSource& db, const std::function<Value()>& codigo) {
    db.Execute("SAVEPOINT TerceroEnBlanco");
    auto deshaz = [&] {
        try {
            db.Execute("ROLLBACK TO TerceroEnBlanco");
            db.Execute("RELEASE TerceroEnBlanco");
        } catch (const RuntimeError&) {
        }
    };
    Record r;
    try {
        if (Value c = codigo(); c.isNil()) {
            db.Execute("INSERT INTO Terceros DEFAULT VALUES");
            r = leeRegistro(db, "SELECT * FROM Terceros WHERE rowid = ?", {Value::integer(db.LastInsertRowId())});
        } else {
            db.Execute("INSERT INTO Terceros (Codigo) VALUES (?)", {c});
            r = leeRegistro(db, "SELECT * FROM Terceros WHERE Codigo = ?", {c});
        }
    } catch (const RuntimeError&) {
        deshaz();
        throw;
    }
    deshaz();
    r.FieldPut("Codigo", Value::integer(0));
    return r;
}

std::string columnaDe(const std::vector<std::string>& columnas, const std::string& campo) {
    for (const std::string& c : columnas)
        if (c.size() == campo.size() && strcasecmp(c.c_str(), campo.c_str()) == 0) return c;
    return {};
}

}  // namespace

namespace {

// Why the entries `lista` names ("?, ?, ..." with their numbers in `p`)
// may not be deleted; empty when they may.
std::string motivoSinBorrar(TMyDataSource& db, const std::string& lista, const Params& p);

}  // namespace

void rechazaEscritura(TMyDataSource& db, const std::string& motivo) {
    // Refused as the file's own rules refuse: the person reads the sentence.
    db.Execute("SELECT rechaza(?)", {Value::text(motivo)});
}

void borraAsientos(TMyDataSource& db, const std::string& seleccion, const Params& p) {
    // The entries, read once: their lines go before what they settled is
    // opened again, and the selection may read those very lines.
    // Numbers given are taken as they are: an entry without lines (an
    // invoice recorded without one) still has rows hanging on it.
    std::vector<std::int64_t> asientos;
    if (seleccion.find("SELECT") == std::string::npos) {
        for (const Value& v : p) asientos.push_back(v.deref().asInteger());
    } else {
        for (const Row& r : db.QueryArray(seleccion, p)) asientos.push_back(r[0].deref().asInteger());
    }
    std::sort(asientos.begin(), asientos.end());
    asientos.erase(std::unique(asientos.begin(), asientos.end()), asientos.end());
    // In batches the statements can bind (each check binds its list three
    // times); an entry and one that settled it are one batch but on a day of
    // thousands of entries.
    constexpr std::size_t kPorTanda = 8000;
    auto porTandas = [&](const std::function<void(const std::string&, const Params&)>& haz) {
        for (std::size_t desde = 0; desde < asientos.size(); desde += kPorTanda) {
            Params n;
            for (std::size_t i = desde; i < std::min(asientos.size(), desde + kPorTanda); ++i)
                n.push_back(Value::integer(asientos[i]));
            haz(sqlcond::placeholders(n.size()), n);
        }
    };
    porTandas([&](const std::string& lista, const Params& n) {
        if (std::string motivo = motivoSinBorrar(db, lista, n); !motivo.empty()) rechazaEscritura(db, motivo);
    });
    porTandas([&](const std::string& lista, const Params& n) {
        auto dos = n;
        dos.insert(dos.end(), n.begin(), n.end());
        // The payments an entry recorded go with it, an invoice's entry too:
        // another invoice's records left naming it would still count in the
        // VAT returns, paid by an entry that is gone.
        db.Execute("DELETE FROM CriterioCaja WHERE AsientoFac IN (SELECT Asiento FROM Facturas WHERE Asiento IN (" +
                       lista + ")) OR (AsientoPag > 0 AND AsientoPag IN (" + lista + "))",
                   dos);
        // An amortization row whose entry goes is unposted: its year can be
        // posted again, and the asset's table keeps its amount.
        db.Execute("UPDATE ActivosApuntes SET Asiento = 0 WHERE Asiento IN (" + lista + ")", n);
        // The history of a bill whose operations' entries are gone; a bill
        // the portfolio still holds keeps its history, and the file refuses
        // its line (its states are undone in Cartera first).
        db.Execute("DELETE FROM Efectos WHERE Asiento IN (" + lista +
                       ") AND (AsientoGen IS NULL OR NOT EXISTS (SELECT 1 FROM Apuntes g WHERE g.Asiento = "
                       "Efectos.AsientoGen))",
                   n);
        for (const char* tabla : {"Facturas", "Retenciones", "ApuntesEtiquetas", "Apuntes"})
            db.Execute(std::string("DELETE FROM ") + tabla + " WHERE Asiento IN (" + lista + ")", n);
        // The items a collection or payment settled are open again; those
        // reconciled by hand stay.
        db.Execute("UPDATE Apuntes SET Punteo = 0, FecPago = NULL, PunteoAsiento = NULL WHERE PunteoAsiento IN (" +
                       lista + ")",
                   n);
    });
}

namespace {

// Every movement goes, those of closed years too: the years are open while
// the tables empty (their closes go with them).
bool vaciaTablas(TMyDataSource& db, std::initializer_list<const char*> tablas) {
    // What refers to the lines (a bill's history, a remittance's steps)
    // first, then the lines: their triggers update the balances, emptied
    // afterwards, and an amortization row goes only once its entry has.
    conEjerciciosAbiertos(db, 0, [&] {
        for (const char* t : tablas) db.Execute(std::string("DELETE FROM ") + t);
    });
    return true;
}

bool enBlanco(std::string_view s) {
    for (char c : s)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    return true;
}

}  // namespace

// Accounts and third parties ------------------------------------------------------------

bool TContaServicios::NuevaCuenta(std::string_view codigo, std::string_view nombre, std::string_view tipo,
                                  bool lTrans) {
    const std::string titulo = ansi(u8"Creación de nueva cuenta contable");
    const std::string c(codigo);
    return Escribe(titulo, lTrans, [&](TMyDataSource& db) {
        if (c.size() != 10 || !sonDigitos(c)) {
            ShowError(titulo, ansi(u8"La cuenta ha de tener 10 dígitos: ") + c);
            return false;
        }
        if (ExisteCuenta(c)) {
            ShowError(titulo, ansi(u8"Ya existe una cuenta con el código ") + c);
            return false;
        }
        if (!ExisteCuentaAgrupacion(c.substr(0, 3))) {
            ShowError(titulo, ansi(u8"No se encontró la cuenta de agrupación ") + c.substr(0, 3));
            return false;
        }
        std::string t = allTrim(tipo);
        if (t.empty()) t = GETTIPO(c);
        return db.Execute("INSERT INTO Cuentas (Codigo, Nombre, Tipo) VALUES (?, ?, ?)",
                          {Value::text(c), Value::text(nombre), Value::text(t)});
    });
}

bool TContaServicios::NuevoTercero(Record& tercero, bool lTrans) {
    TMyDataSource* ds = empresaAbierta();
    if (!ds) return false;
    if (tercero.empty()) {
        try {
            tercero = terceroEnBlanco(*ds, [&] { return CodigoNuevo(*ds, "Terceros", "Codigo"); });
            return true;
        } catch (const RuntimeError&) {
            return false;
        }
    }
    Record guardado;
    bool ok = Escribe(
        "Alta de tercero", lTrans,
        [&](TMyDataSource& db) {
            // Only fields that are columns of the table reach the statement,
            // each under the table's own name.
            const std::vector<std::string> cols = sqlcond::columnNames(db, "Terceros");
            std::vector<std::string> nombres;
            Params valores;
            Value codigo;
            for (int i = 1; i <= tercero.FCount(); ++i) {
                std::string col = columnaDe(cols, tercero.FieldName(i));
                if (col.empty()) continue;
                if (strcasecmp(col.c_str(), "Codigo") == 0) {
                    codigo = tercero.FieldGet(i).deref();
                    continue;
                }
                nombres.push_back(col);
                valores.push_back(tercero.FieldGet(i));
            }
            // A code of 0 (or none) is no code: the database gives the next one.
            bool conCodigo = (codigo.isNumber() && codigo.asInteger() != 0) ||
                             (codigo.isText() && !allTrim(codigo.asText()).empty());
            bool existe = conCodigo && !db.QueryRow("SELECT 1 FROM Terceros WHERE Codigo = ?", {codigo}).empty();
            Value clave = codigo;
            if (existe) {
                if (!nombres.empty()) {
                    std::string set;
                    for (const std::string& n : nombres) set += (set.empty() ? "" : ", ") + quoteIdentifier(n) + " = ?";
                    valores.push_back(codigo);
                    db.Execute("UPDATE Terceros SET " + set + " WHERE Codigo = ?", valores);
                }
            } else {
                Value nuevo = conCodigo ? codigo : CodigoNuevo(db, "Terceros", "Codigo");
                nombres.insert(nombres.begin(), "Codigo");
                valores.insert(valores.begin(), nuevo);
                std::string lista;
                for (const std::string& n : nombres) lista += (lista.empty() ? "" : ", ") + quoteIdentifier(n);
                db.Execute("INSERT INTO Terceros (" + lista + ") VALUES (" + sqlcond::placeholders(nombres.size()) +
                               ")",
                           valores);
                clave = nuevo.isNil() ? Value::integer(db.LastInsertRowId()) : nuevo;
            }
            guardado = leeRegistro(db, "SELECT * FROM Terceros WHERE Codigo = ?", {clave});
            return true;
        },
        /*silencioso=*/true);
    if (ok && guardado) tercero = std::move(guardado);
    return ok;
}

namespace {

bool ponCampoTercero(TContaServicios& srv, std::u8string_view titulo, const char* columna, std::int64_t codigo,
                     Value valor) {
    bool cambiado = false;
    bool ok = srv.Escribe(ansi(titulo), true, [&](TMyDataSource& db) {
        db.Execute(std::string("UPDATE Terceros SET ") + columna + " = ? WHERE Codigo = ?",
                   {std::move(valor), Value::integer(codigo)});
        cambiado = db.nAffectedRows() > 0;
        return true;
    });
    return ok && cambiado;
}

}  // namespace

bool TContaServicios::SetTerceroIvaDefecto(std::int64_t codigo, std::int64_t tipoIva) {
    return ponCampoTercero(*this, u8"Establecer tipo de iva en tercero", "IvaDefecto", codigo, Value::integer(tipoIva));
}

bool TContaServicios::SetTerceroFPago(std::int64_t codigo, std::int64_t fpago) {
    return ponCampoTercero(*this, u8"Establecer forma de pago en tercero", "FPagoID", codigo, Value::integer(fpago));
}

bool TContaServicios::SetTerceroCuentaDirecto(std::int64_t codigo, std::string_view cuenta) {
    return ponCampoTercero(*this, u8"Establecer cuenta de cobro/pago directo en tercero", "CuentaDirecto", codigo,
                           Value::text(cuenta));
}

bool TContaServicios::SetTerceroCuentaContra(std::int64_t codigo, std::string_view cuenta) {
    return ponCampoTercero(*this, u8"Establecer cuenta de contrapartida en tercero", "CuentaContra", codigo,
                           Value::text(cuenta));
}

// Journal-line state ----------------------------------------------------------------------

bool TContaServicios::CambiaEstadoConc(std::int64_t id, bool punteo, std::optional<std::int32_t> fecha, bool lTrans) {
    Value fecPago;
    if (punteo) {
        std::int32_t d = fecha ? *fecha : sqlcond::today();
        if (d != kEmptyDay) fecPago = Value::date(d);
    }
    return Escribe(ansi(u8"Cambio de estado de conciliación"), lTrans, [&](TMyDataSource& db) {
        // The close reconciled its own lines, which carry the closed year's
        // balances (the portfolio sub-accounts' among them): un-ticked, an
        // entry could settle one as if it were an open item.
        if (!punteo) {
            const Row c = db.QueryRow(
                "SELECT a.Cuenta, a.Asiento, c.Periodo FROM Apuntes a JOIN Cierres c ON a.Asiento IN "
                "(c.AsientoCierre, c.AsientoApertura) WHERE a.ID = ? AND c.Periodo < (SELECT Periodo FROM Config "
                "LIMIT 1) LIMIT 1",
                {Value::integer(id)});
            if (!c.empty())
                rechazaEscritura(db, "El apunte de la cuenta " + allTrim(texto(c[0])) + " del asiento " +
                                         std::to_string(c[1].deref().asInteger()) + ansi(u8" lo concilió el cierre del ejercicio ") +
                                         std::to_string(c[2].deref().asInteger()) +
                                         ": no se puede desmarcar mientras el cierre exista.");
        }
        // Set or cleared by hand, the mark is no entry's any more.
        return db.Execute("UPDATE Apuntes SET Punteo = ?, FecPago = ?, PunteoAsiento = NULL WHERE ID = ?",
                          {Value::logical(punteo), fecPago, Value::integer(id)});
    });
}

bool TContaServicios::CambiaEstadoRetenido(std::int64_t id, bool retenido) {
    return Escribe("Cambio de estado retenido", true, [&](TMyDataSource& db) {
        return db.Execute("UPDATE Apuntes SET Retenido = ? WHERE ID = ?",
                          {Value::logical(retenido), Value::integer(id)});
    });
}

bool TContaServicios::CambiaEstadoColor(std::int64_t asiento, int color, bool lTrans) {
    return Escribe("Cambio de estado de color", lTrans, [&](TMyDataSource& db) {
        return db.Execute("UPDATE Apuntes SET Color = ? WHERE Asiento = ?",
                          {color > 0 ? Value::integer(color) : Value(), Value::integer(asiento)});
    });
}

bool TContaServicios::CambiaEtiqueta(std::string_view anterior, std::string_view nueva, bool lTrans) {
    return Escribe(ansi(u8"Cambio de etiqueta másivo"), lTrans, [&](TMyDataSource& db) {
        return db.Execute("UPDATE ApuntesEtiquetas SET Etiqueta = ? WHERE Etiqueta = ?",
                          {Value::text(nueva), Value::text(anterior)});
    });
}

// Deletions ----------------------------------------------------------------------------------

bool TContaServicios::BorraCuenta(std::string_view cuenta, bool lTrans) {
    const std::string c(cuenta);
    // A failure of an earlier call must not read as this one's.
    cErrorMsg.clear();
    const Params p{Value::text(c)};
    const std::string borra = "DELETE FROM Cuentas WHERE Codigo = ?";
    return Escribe("Borrado de cuenta " + c, lTrans, [&](TMyDataSource& db) {
        // Refused without a message: the caller tells the user. Lines and
        // invoices that name it keep it by the company file's rule (its
        // sentence, "Cuenta ... con movimientos. No se puede borrar.").
        if (cErrorMsg = reglaQueRechaza(db, borra, p); !cErrorMsg.empty()) return false;
        // A bank, a rule or a default left pointing nowhere would refuse
        // every entry it later proposes.
        if (const std::string uso = usoCuenta(*this, c); !uso.empty()) {
            cErrorMsg = "Cuenta " + c + " utilizada por " + uso + ". No se puede borrar.";
            return false;
        }
        return db.Execute(borra, p);
    });
}

namespace {

// An entry that settled items and left a rest of them open, whose rest a
// later entry settled: deleted alone, it would open its items whole again
// while only part of them is owed. Answers the refusal's text, empty when
// every entry that `seleccion` names may go.
std::string restoSaldadoDespues(TMyDataSource& db, const std::string& seleccion, const Params& p) {
    Params tres = p;
    for (int i = 0; i < 2; ++i) tres.insert(tres.end(), p.begin(), p.end());
    const Row r = db.QueryRow(
        "SELECT r.Asiento, r.PunteoAsiento FROM Apuntes r WHERE r.Asiento IN (" + seleccion +
            ") AND r.PunteoAsiento IS NOT NULL AND r.PunteoAsiento NOT IN (" + seleccion +
            ") AND EXISTS (SELECT 1 FROM Apuntes s WHERE s.PunteoAsiento = r.Asiento AND s.Asiento NOT IN (" +
            seleccion + ")) ORDER BY r.Asiento, r.ID LIMIT 1",
        tres);
    if (r.empty()) return {};
    const std::string asiento = std::to_string(r[0].deref().asInteger());
    const std::string despues = std::to_string(r[1].deref().asInteger());
    return "No se puede suprimir el asiento " + asiento + ansi(u8": lo que dejó pendiente fue saldado después por "
                                                                 u8"el asiento ") +
           despues + ". Suprima antes el asiento " + despues + ".";
}

// An entry whose item another entry settled (an invoice and its collection,
// a returned bill and its merge): deleted alone, that entry would stand
// with nothing behind it, the third party showing what it paid as a credit.
std::string saldadoPorOtro(TMyDataSource& db, const std::string& seleccion, const Params& p) {
    Params dos = p;
    dos.insert(dos.end(), p.begin(), p.end());
    const Row r = db.QueryRow(
        "SELECT r.Asiento, r.Cuenta, r.PunteoAsiento FROM Apuntes r WHERE r.Asiento IN (" + seleccion +
            ") AND r.PunteoAsiento IS NOT NULL AND r.PunteoAsiento NOT IN (" + seleccion +
            ") AND EXISTS (SELECT 1 FROM Apuntes s WHERE s.Asiento = r.PunteoAsiento) ORDER BY r.Asiento, r.ID LIMIT 1",
        dos);
    if (r.empty()) return {};
    const std::string otro = std::to_string(r[2].deref().asInteger());
    return "No se puede suprimir el asiento " + std::to_string(r[0].deref().asInteger()) + ": su apunte de la cuenta " +
           allTrim(texto(r[1])) + ansi(u8" está saldado por el asiento ") + otro + ". Suprima antes el asiento " +
           otro + ".";
}

std::string motivoSinBorrar(TMyDataSource& db, const std::string& seleccion, const Params& p) {
    // A bill's operations and a remittance's steps are the file's own rules
    // (data/reglas.sql): they meet every deletion, and a re-save too.
    for (auto* regla : {&restoSaldadoDespues, &saldadoPorOtro})
        if (std::string motivo = regla(db, seleccion, p); !motivo.empty()) return motivo;
    return aperturaDeCierre(db, seleccion, p);
}

}  // namespace

bool TContaServicios::BorraAsiento(std::int64_t asiento, bool lTrans) {
    return Escribe("Borrado del asiento", lTrans, [&](TMyDataSource& db) {
        borraAsientos(db, "?", {Value::integer(asiento)});
        return true;
    });
}

bool TContaServicios::BorraDiario(std::string_view diario, std::int32_t fecha) {
    return Escribe("Borrado del asiento", true, [&](TMyDataSource& db) {
        borraAsientos(db, "SELECT DISTINCT Asiento FROM Apuntes WHERE Diario = ? AND Fecha = ?",
                      {Value::text(diario), Value::date(fecha)});
        return true;
    });
}

bool TContaServicios::BorraMovimientos() {
    return Escribe("Borrado de movimientos", true, [&](TMyDataSource& db) {
        return vaciaTablas(db, {"Efectos", "Remesas", "Apuntes", "ApuntesEtiquetas", "Facturas", "Retenciones",
                                "Saldos", "ActivosApuntes", "ModelosHistorico", "CriterioCaja", "Cierres"});
    });
}

bool TContaServicios::BorraTodo(bool lTrans) {
    return Escribe(ansi(u8"Borrado de toda la información contable"), lTrans, [&](TMyDataSource& db) {
        // The portfolio's history before the lines its rules guard, the
        // lines before the amortization rows posted to them, the invoices
        // before the accounts they name.
        return vaciaTablas(db, {"Efectos", "Remesas", "Apuntes", "Activos", "ActivosApuntes", "ApuntesEtiquetas",
                                "Bancos", "BancosAuto", "Facturas", "Cuentas", "ModelosHistorico", "Retenciones",
                                "Saldos", "Terceros", "CriterioCaja", "Cierres"});
    });
}

// Entry notes -----------------------------------------------------------------------------------

Record TContaServicios::RecuperaNota(std::int64_t asiento) {
    Record nota({"AsientoID", "Nota", "Url1", "Url2", "Url3"},
                {Value::integer(asiento), Value::text(""), Value::text(""), Value::text(""), Value::text("")});
    TMyDataSource* ds = empresaAbierta();
    if (!ds) return nota;
    try {
        Row r = ds->QueryRow("SELECT Nota, Url1, Url2, Url3 FROM Notas WHERE AsientoID = ?", {Value::integer(asiento)});
        for (std::size_t i = 0; i < r.size(); ++i)
            if (r[i].isText()) nota.FieldPut(nota.FieldName(static_cast<int>(i) + 2), r[i]);
    } catch (const RuntimeError&) {
        ShowError(ansi(u8"Recuperación de nota del apunte"));
    }
    return nota;
}

bool TContaServicios::GuardaNota(std::int64_t asiento, std::string_view nota, std::string_view url1,
                                 std::string_view url2, std::string_view url3) {
    const bool vacia = enBlanco(std::string(nota) + std::string(url1) + std::string(url2) + std::string(url3));
    const Value n = Value::integer(asiento);
    return Escribe("Establecimiento de nota en apunte", true, [&](TMyDataSource& db) {
        if (vacia) {
            db.Execute("DELETE FROM Notas WHERE AsientoID = ?", {n});
        } else {
            db.Execute("INSERT OR REPLACE INTO Notas (AsientoID, Nota, Url1, Url2, Url3) VALUES (?, ?, ?, ?, ?)",
                       {n, Value::text(nota), Value::text(url1), Value::text(url2), Value::text(url3)});
        }
        return db.Execute("UPDATE Apuntes SET Nota = ? WHERE Asiento = ?", {Value::logical(!vacia), n});
    });
}

std::int64_t documentosEnlazados(TContaServicios& srv) {
    TMyDataSource* ds = srv.GetDSEmpresa();
    if (!ds || !ds->lConnected()) return 0;
    try {
        const Value n = ds->QueryValue(
            "SELECT SUM((TRIM(IFNULL(Url1, '')) <> '') + (TRIM(IFNULL(Url2, '')) <> '') + "
            "(TRIM(IFNULL(Url3, '')) <> '')) FROM Notas");
        return n.deref().isNumber() ? n.deref().asInteger() : 0;
    } catch (const RuntimeError&) {
        srv.ShowError("Documentos enlazados en las notas");
        return 0;
    }
}

std::string msgDocumentosCompartidos(std::int64_t documentos) {
    return (documentos == 1 ? ansi(u8"La copia enlaza el mismo documento del servidor FTP que la empresa original")
                            : "La copia enlaza los mismos " + std::to_string(documentos) +
                                  " documentos del servidor FTP que la empresa original") +
           ansi(u8": mientras las dos tengan el mismo CIF comparten su carpeta, y subir o borrar un documento desde "
                u8"una de ellas lo cambia también para la otra. Antes de reemplazar o borrar un fichero del servidor "
                u8"se pregunta por él.");
}

std::unique_ptr<DataSet> TContaServicios::ApuntesConNotas() {
    auto ds = std::make_unique<DataSet>("ApuntesConNotas");
    if (!empresaAbierta() || !oConnEmpresa_) return ds;
    ds->Fill(*oConnEmpresa_,
             "SELECT DISTINCT a.Diario, a.Fecha, n.Nota FROM Apuntes a JOIN Notas n ON n.AsientoID = a.Asiento "
             "ORDER BY a.Fecha DESC, a.Diario");
    return ds;
}

}  // namespace tallyra
