// What the files of oConta's members share: the documentation and argument
// helpers, the registry that adds a member with the capabilities it needs,
// and the registering function of each subject (scrconta*.cpp), called in
// order by registerContaBindings.
#pragma once

#include <array>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/interaction.h"
#include "core/text.h"
#include "entries/tasientocontable.h"
#include "invoices/tfacturacontable.h"
#include "portfolio/tefecto.h"
#include "portfolio/tefectooper.h"
#include "scripting/scrconta.h"
#include "scripting/scrconv.h"
#include "scripting/scrdataset.h"
#include "scripting/scrobjetos.h"
#include "services/contaservicios.h"
#include "shell/derechos.h"
#include "xbase/errors.h"
#include "xbase/nodes.h"

namespace tallyra::scripting::miembros {

using Param = std::pair<const char*, std::u8string_view>;

inline MemberDoc doc(std::u8string_view d, std::initializer_list<Param> ps = {}, std::u8string_view r = {}) {
    MemberDoc m;
    m.description = ansi(d);
    for (const auto& [n, t] : ps) m.params.emplace_back(n, ansi(t));
    m.returns = ansi(r);
    return m;
}

inline const Value kFalse = Value::logical(false);

// Answers a query that fills a data set: into the data set (or variable
// passed by reference) named by argument `i`, answering whether it read
// rows; with nothing there, the data set itself.
inline Value lleno(const HostArgs& a, int i, const DataSet& ds, bool leido) {
    if (!wantsDataSet(a, i)) return dataSetValue(ds);
    dataSetOut(a, i, ds);
    return Value::logical(leido);
}

// A query that fills the data set named: run on a new one, answered as lleno does.
template <class F>
Value llenado(const HostArgs& a, const char* nombre, F consulta) {
    DataSet d(nombre);
    bool ok = consulta(d);
    return lleno(a, 0, d, ok);
}

inline Value conjunto(const std::unique_ptr<DataSet>& ds) { return ds ? dataSetValue(*ds) : Value(); }

inline Value sumasValue(const TContaServicios::Sumas& s) {
    return Value::array({Value::number(s.debe, 0, 2), Value::number(s.haber, 0, 2)});
}

inline Value mesesValue(const std::array<double, 12>& m) {
    std::vector<Value> v;
    for (double d : m) v.push_back(Value::number(d, 0, 2));
    return Value::array(std::move(v));
}

// The open fiscal year when a script passes none.
inline int anioArg(TContaServicios& srv, const HostArgs& a, int i) {
    return a.given(i) ? static_cast<int>(intArg(a, i)) : srv.Periodo();
}

// What a member needs beyond building and reading the books: scripts that
// come in files from elsewhere (bank rules, tax models) are denied these.
inline unsigned capacidades(std::string_view n) {
    static const std::map<std::string, unsigned> tabla = [] {
        std::map<std::string, unsigned> t;
        for (const char* m : {"Conectar", "DesConectar", "AbrirEmpresa", "CerrarEmpresa", "CrearEmpresa", "DestruirEmpresa",
                              "SeleccionarEmpresa", "EstablecerDefecto", "RestaurarDefecto", "EnvioEmpresa",
                              "RecepcionEmpresa", "CopiarEmpresa", "CheckAssets"})
            t[upperAscii(m)] = xbase::kManagesCompanies;
        for (const char* m : {"BorraCuenta", "BorraAsiento", "BorraDiario", "BorraMovimientos", "BorraTodo",
                              "BorraCriterioCaja", "AnulaRegul", "AnulaCierre", "ActivoAnulaDotEj", "BorraActivo",
                              "BorraActivoApunte", "ReasignaCuenta", "CarteraFusion",
                              // What is loaded can be saved over: an entry emptied, an invoice rewritten.
                              "CargaAsiento", "CargaFactura", "CargaEfecto", "CargaRemesa"})
            t[upperAscii(m)] = xbase::kDeletesBooks;
        // Given a record it writes a party, over an existing one of that code too.
        t["NUEVOTERCERO"] = xbase::kWritesBooks;
        return t;
    }();
    auto it = tabla.find(upperAscii(n));
    return it == tabla.end() ? 0u : it->second;
}

// What a member that writes needs: every write to the company is denied to
// those scripts, except creating the sub-account the entry they build
// lacks.
inline unsigned escritura(std::string_view n) {
    return upperAscii(n) == "NUEVACUENTA" ? 0u : xbase::kWritesBooks;
}

class Registro {
public:
    using Fn = std::function<Value(TContaServicios&, HostArgs&)>;
    explicit Registro(HostClassOf<ScrConta> c) : c_(c) {}

    // A member that only reads (or writes nothing to the books).
    void lee(std::string_view n, MemberDoc d, Fn f) {
        c_.method(n, [f](ScrConta& o, HostArgs& a) { return f(o.srv(), a); }, std::move(d), capacidades(n));
    }
    // A member that writes: a read-only user gets the rights message and `fallo`.
    void escribe(std::string_view n, MemberDoc d, Value fallo, Fn f) {
        c_.method(
            n,
            [f, fallo](ScrConta& o, HostArgs& a) {
                if (escrituraDenegada(o.srv())) return fallo;
                return f(o.srv(), a);
            },
            std::move(d), capacidades(n) | escritura(n));
    }
    // A read-only member.
    void dato(std::string_view n, MemberDoc d, std::function<Value(TContaServicios&)> g) {
        c_.property(n, [g](ScrConta& o) { return g(o.srv()); }, {}, std::move(d));
    }
    // A member a script may also set.
    void dato(std::string_view n, MemberDoc d, std::function<Value(TContaServicios&)> g,
              std::function<void(TContaServicios&, const Value&)> s) {
        c_.property(
            n, [g](ScrConta& o) { return g(o.srv()); }, [s](ScrConta& o, const Value& v) { s(o.srv(), v.deref()); },
            std::move(d));
    }

private:
    HostClassOf<ScrConta> c_;
};

void datosEmpresa(Registro& r);
void empresas(Registro& r);
void numeracion(Registro& r);
void comprobaciones(Registro& r);
void consultas(Registro& r);
void saldos(Registro& r);
void listas(Registro& r);
void maestros(Registro& r);
void iva(Registro& r);
void criterioCaja(Registro& r);
void informes(Registro& r);
void modelos(Registro& r);
void objetos(Registro& r);
void cierre(Registro& r);
void activos(Registro& r);
void cartera(Registro& r);
void otrosProcesos(Registro& r);
void mensajes(Registro& r);

}  // namespace tallyra::scripting::miembros
