// MODELO as the field scripts of a tax-return model see it: the company's
// data, the period, the source data of the period (invoices or withholdings),
// the boxes of this run and of the previous period's export, whether a
// period was exported, the notices for the person, and the books.
// What could write files or show windows (Export, Print, Edit) is not a
// member: a model's scripts come from files of unknown origin.
#include <mutex>

#include "core/date.h"
#include "scripting/scrdataset.h"
#include "services/contaservicios.h"
#include "taxreturns/taeatmodelo.h"
#include "xbase/library.h"

namespace tallyra {

namespace {

using scripting::HostArgs;

// Invoice totals reach scripts as a two-element array in the order base, then cuota.
Value par(const TAeatModelo::Sumas& s) {
    return Value::array({Value::number(s.base, 0, 2), Value::number(s.cuota, 0, 2)});
}

// An argument the script left out becomes nullopt, so the engine can tell "not given" apart from
// false. clave below does the same for the integer key.
std::optional<bool> opcional(HostArgs& a, int i) {
    if (!a.given(i)) return std::nullopt;
    return a.logical(i);
}

std::optional<std::int64_t> clave(HostArgs& a, int i) {
    if (!a.given(i)) return std::nullopt;
    return a.integer(i);
}

// Upper case in the program's code page: accented letters too.
std::string mayusculas(std::string s) {
    // ASCII letters move down by 32, so 'a' (97) becomes 'A' (65). The remaining branches map the
    // code page's other lower-case bytes to their upper-case bytes.
    for (char& c : s) {
        auto u = static_cast<unsigned char>(c);
        if (u >= 'a' && u <= 'z')
            c = static_cast<char>(u - 32);
        else if (u >= 0xE0 && u <= 0xFE && u != 0xF7)
            c = static_cast<char>(u - 32);
        else if (u == 0x9A || u == 0x9C || u == 0x9E)
            c = static_cast<char>(u - 16);
        else if (u == 0xFF)
            c = static_cast<char>(0x9F);
    }
    return s;
}

// A logical of the configuration ("" without a company) as "1" yes, "2" no.
const char* siNo(const Value& valor) {
    const Value& v = valor.deref();
    // A value that is neither logical nor numeric, such as an empty text, gives "2".
    bool si = v.isLogical() ? v.asLogical() : v.isNumber() && v.asNumber() != 0;
    return si ? "1" : "2";
}

// Pads to at least two digits: 7 gives "07", while 12 and 123 stay as they are.
std::string dosDigitos(int n) {
    std::string s = std::to_string(n);
    return s.size() < 2 ? "0" + s : s;
}

// A copy of a data set's rows for a script (changes to it stay there).
Value copia(const DataSet* ds) {
    // A null data set gives an empty value. Otherwise the rows of the set's current view are
    // copied in view order, with the field names of its structure. Each read of such a property
    // builds a new copy.
    if (!ds) return Value();
    std::vector<std::string> campos;
    for (const FieldDef& f : ds->Structure()) campos.push_back(f.name);
    scripting::ScrDataSet::Rows filas;
    for (long i = 0; i < ds->viewSize(); ++i) filas.push_back(ds->viewRow(i));
    return Value::object(std::make_shared<scripting::ScrDataSet>(std::move(campos), std::move(filas)));
}

// The script's arguments are the amount, an optional key, a logical that defaults to false and an
// optional logical. The invoice side comes from the caller. factDed uses the same arguments but
// forces the last one to true. autoRep takes only the key and passes fixed values for everything
// else.
TAeatModelo::Sumas fact(TAeatModelo& m, const char* tipo, HostArgs& a) {
    return m.GetFactData(tipo, a.number(0), clave(a, 1), a.logical(2, false), opcional(a, 3));
}

TAeatModelo::Sumas factDed(TAeatModelo& m, HostArgs& a) {
    return m.GetFactData("S", a.number(0), clave(a, 1), a.logical(2, false), true);
}

TAeatModelo::Sumas autoRep(TAeatModelo& m, HostArgs& a) {
    return m.GetFactData("S", 0, clave(a, 0), false, true, true);
}

// Withholding totals reach scripts as a three-element array in the order count, base, cuota.
Value reten(const TAeatModelo::Sumas& s) {
    return Value::array({Value::integer(static_cast<std::int64_t>(s.numero)), Value::number(s.base, 0, 2),
                         Value::number(s.cuota, 0, 2)});
}

// Type 1 backs the RetPagar methods and type 2 the RetCobrar methods. The script's two text
// arguments are passed on as they are.
TAeatModelo::Sumas ret(TAeatModelo& m, int tipo, HostArgs& a) { return m.GetRetenData(tipo, a.text(0), a.text(1)); }

// Writes base and cuota back into the script's first two arguments, which are passed by reference,
// and also returns them as a pair. A script can use either form.
Value cajaPorReferencia(HostArgs& a, const TAeatModelo::Sumas& s) {
    a.setRef(0, Value::number(s.base, 0, 2));
    a.setRef(1, Value::number(s.cuota, 0, 2));
    return par(s);
}

void registra() {
    using M = TAeatModelo;
    // Only getters are registered for properties, so scripts can read these values but not assign
    // them. Company data is fetched from srv() on every read, not cached.
    auto c = scripting::hostRegistry().defineFor<M>("TAEATMODELO");
    auto txt = [](std::string s) { return Value::text(std::move(s)); };

    // The company and the run.
    c.property("Nif", [txt](M& m) { return txt(m.srv().Nif()); })
        .property("RazonSocial", [txt](M& m) { return txt(mayusculas(m.srv().RazonSocial())); })
        .property("BancoIban", [txt](M& m) { return txt(m.srv().BancoIban()); })
        .property("BancoCod", [txt](M& m) { return txt(m.srv().BancoCod()); })
        .property("BancoSuc", [txt](M& m) { return txt(m.srv().BancoSuc()); })
        .property("BancoDC", [txt](M& m) { return txt(m.srv().BancoDC()); })
        .property("BancoCuenta", [txt](M& m) { return txt(m.srv().BancoCuenta()); })
        .property("BancoCtaTotal",
                  [txt](M& m) {
                      TContaServicios& s = m.srv();
                      // The five bank parts are joined in this order with nothing between them.
                      return txt(s.BancoIban() + s.BancoCod() + s.BancoSuc() + s.BancoDC() + s.BancoCuenta());
                  })
        .property("Poblacion", [txt](M& m) { return txt(m.srv().Poblacion()); })
        .property("Contacto", [txt](M& m) { return txt(m.srv().Contacto()); })
        .property("TfFijo", [txt](M& m) { return txt(m.srv().TfFijo()); })
        .property("TfMovil", [txt](M& m) { return txt(m.srv().TfMovil()); })
        .property("Email", [txt](M& m) { return txt(m.srv().Email()); })
        .property("RegDevIva", [txt](M& m) { return txt(siNo(m.srv().RegDevIva())); })
        .property("CriterioCaja", [txt](M& m) { return txt(siNo(m.srv().CriterioCaja())); })
        .property("Ejercicio", [](M& m) { return Value::integer(m.nEjercicio); })
        .property("Periodo", [txt](M& m) { return txt(m.cPeriodo); })
        .property("Titulo", [txt](M& m) { return txt(m.Titulo()); })
        .property("Dia", [txt](M& m) { return txt(dosDigitos(fromDayNumber(m.dFecha).day)); })
        .property("Mes", [txt](M& m) { return txt(xbase::monthName(fromDayNumber(m.dFecha).month)); })
        .property("Ano", [txt](M& m) { return txt(std::to_string(fromDayNumber(m.dFecha).year)); });

    // The data members.
    c.property("nEjercicio", [](M& m) { return Value::integer(m.nEjercicio); })
        .property("nEjeAnt", [](M& m) { return Value::integer(m.nEjeAnt); })
        .property("nModelo", [](M& m) { return Value::integer(m.nModelo); })
        .property("nVersion", [](M& m) { return Value::number(m.nVersion, 0, 2); })
        .property("nOrigenDatos", [](M& m) { return Value::integer(m.nOrigenDatos); })
        .property("lExportable", [](M& m) { return Value::logical(m.lExportable); })
        .property("cPeriodo", [txt](M& m) { return txt(m.cPeriodo); })
        .property("cPerAnt", [txt](M& m) { return txt(m.cPerAnt); })
        .property("cNombre", [txt](M& m) { return txt(m.cNombre); })
        .property("cPreCalc", [txt](M& m) { return txt(m.cPreCalc); })
        .property("cPostCalc", [txt](M& m) { return txt(m.cPostCalc); })
        .property("dFecIni", [](M& m) { return Value::date(m.dFecIni); })
        .property("dFecFin", [](M& m) { return Value::date(m.dFecFin); })
        .property("dFecha", [](M& m) { return Value::date(m.dFecha); })
        .property("oRsCampos", [](M& m) { return copia(&m.oRsCampos); })
        .property("oRsData", [](M& m) { return copia(m.oRsData.get()); })
        .property("oRsAnt", [](M& m) { return copia(m.oRsAnt.get()); });

    // Invoice data.
    c.method("GetFactData",
             [](M& m, HostArgs& a) {
                 // The general form: the invoice side is the first argument, so every other
                 // argument sits one place later than in Repercutido or Soportado.
                 return par(m.GetFactData(a.text(0), a.number(1), clave(a, 2), a.logical(3, false), opcional(a, 4),
                                          opcional(a, 5)));
             })
        .method("Repercutido", [](M& m, HostArgs& a) { return par(fact(m, "R", a)); })
        .method("Soportado", [](M& m, HostArgs& a) { return par(fact(m, "S", a)); })
        .method("RepBase", [](M& m, HostArgs& a) { return Value::number(fact(m, "R", a).base, 0, 2); })
        .method("RepCuota", [](M& m, HostArgs& a) { return Value::number(fact(m, "R", a).cuota, 0, 2); })
        .method("SopBase", [](M& m, HostArgs& a) { return Value::number(fact(m, "S", a).base, 0, 2); })
        .method("SopCuota", [](M& m, HostArgs& a) { return Value::number(fact(m, "S", a).cuota, 0, 2); })
        .method("SopDedBase", [](M& m, HostArgs& a) { return Value::number(factDed(m, a).base, 0, 2); })
        .method("SopDedCuota", [](M& m, HostArgs& a) { return Value::number(factDed(m, a).cuota, 0, 2); })
        .method("AutoRepercutido", [](M& m, HostArgs& a) { return par(autoRep(m, a)); })
        .method("AutoRepBase", [](M& m, HostArgs& a) { return Value::number(autoRep(m, a).base, 0, 2); })
        .method("AutoRepCuota", [](M& m, HostArgs& a) { return Value::number(autoRep(m, a).cuota, 0, 2); })
        .method("DestinatarioCriterioCaja", [txt](M& m, HostArgs&) { return txt(m.DestinatarioCriterioCaja()); })
        .method("CriterioCajaRep", [](M& m, HostArgs& a) { return cajaPorReferencia(a, m.CriterioCajaRep()); })
        .method("CriterioCajaSop", [](M& m, HostArgs& a) { return cajaPorReferencia(a, m.CriterioCajaSop()); })
        .method("CriterioCajaFacRep", [](M& m, HostArgs& a) { return cajaPorReferencia(a, m.CriterioCajaFacRep()); })
        .method("CriterioCajaFacSop", [](M& m, HostArgs& a) { return cajaPorReferencia(a, m.CriterioCajaFacSop()); })
        .method("CriterioCajaRepBase", [](M& m, HostArgs&) { return Value::number(m.CriterioCajaRep().base, 0, 2); })
        .method("CriterioCajaRepCuota", [](M& m, HostArgs&) { return Value::number(m.CriterioCajaRep().cuota, 0, 2); })
        .method("CriterioCajaSopBase", [](M& m, HostArgs&) { return Value::number(m.CriterioCajaSop().base, 0, 2); })
        .method("CriterioCajaSopCuota",
                [](M& m, HostArgs&) { return Value::number(m.CriterioCajaSop().cuota, 0, 2); });

    // Withholding data.
    c.method("GetRetenData",
             [](M& m, HostArgs& a) {
                 return reten(m.GetRetenData(static_cast<int>(a.integer(0)), a.text(1), a.text(2)));
             })
        .method("RetPagar", [](M& m, HostArgs& a) { return reten(ret(m, 1, a)); })
        .method("RetCobrar", [](M& m, HostArgs& a) { return reten(ret(m, 2, a)); })
        .method("RetPagarNum",
                [](M& m, HostArgs& a) { return Value::integer(static_cast<std::int64_t>(ret(m, 1, a).numero)); })
        .method("RetPagarBase", [](M& m, HostArgs& a) { return Value::number(ret(m, 1, a).base, 0, 2); })
        .method("RetPagarCuota", [](M& m, HostArgs& a) { return Value::number(ret(m, 1, a).cuota, 0, 2); })
        .method("RetCobrarNum",
                [](M& m, HostArgs& a) { return Value::integer(static_cast<std::int64_t>(ret(m, 2, a).numero)); })
        .method("RetCobrarBase", [](M& m, HostArgs& a) { return Value::number(ret(m, 2, a).base, 0, 2); })
        .method("RetCobrarCuota", [](M& m, HostArgs& a) { return Value::number(ret(m, 2, a).cuota, 0, 2); });

    // Boxes and the books.
    c.method("Casilla",
             [](M& m, HostArgs& a) {
                 // With a second argument, a copy of it is passed as the box's new value. With a
                 // single argument the pointer is null and the box is only read. Posicion below
                 // works the same way by position.
                 Value nuevo = a.count() >= 2 ? a[1] : Value();
                 return m.Casilla(a.integer(0), a.count() >= 2 ? &nuevo : nullptr);
             })
        .method("CasillaAnt", [](M& m, HostArgs& a) { return m.CasillaAnt(a.integer(0)); })
        .method("CasillaTipo", [](M& m, HostArgs& a) { return Value::integer(m.CasillaTipo(a.integer(0))); })
        .method("CasillaDefecto", [](M& m, HostArgs& a) { return m.CasillaDefecto(a.integer(0)); })
        .method("Posicion",
                [](M& m, HostArgs& a) {
                    Value nuevo = a.count() >= 2 ? a[1] : Value();
                    return m.Posicion(static_cast<long>(a.integer(0)), a.count() >= 2 ? &nuevo : nullptr);
                })
        .method("PosicionTipo",
                [](M& m, HostArgs& a) { return Value::integer(m.PosicionTipo(static_cast<long>(a.integer(0)))); })
        .method("Exportado",
                [](M& m, HostArgs& a) {
                    // When no year is given, the run's own year is used.
                    int anio = a.given(1) ? static_cast<int>(a.integer(1)) : m.nEjercicio;
                    return Value::logical(m.Exportado(a.text(0), anio));
                })
        .method("Aviso",
                [](M& m, HostArgs& a) {
                    m.Aviso(a.text(0));
                    // Returns an empty value, so a script call to Aviso has no result.
                    return Value();
                })
        .method("SaldoCuenta",
                [](M& m, HostArgs& a) { return Value::number(m.SaldoCuenta(a.text(0), a.logical(1, false)), 0, 2); });
}

}  // namespace

void registerModeloBinding() {
    // std::call_once registers the class a single time no matter how often this runs. A concurrent
    // first call waits until registra has finished.
    static std::once_flag once;
    std::call_once(once, registra);
}

}  // namespace tallyra
