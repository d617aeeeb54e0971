/*
 * Provides the data models behind the account and third-party selector dialogs. SelectorModelo
 * keeps one data set, a current range (1 is everything), and the filter that range gives. Each
 * subclass supplies its range names, how to read rows from the services, and a filter predicate
 * per range. Recarga reads a fresh copy and fills the kept data set with it, so the sort, filter
 * and position survive a reload. Only a change of columns rebuilds the structure. Anade adds a row
 * created in a dialog without reading everything again, then places the cursor on it. Accounts
 * filter on code prefixes, third parties on a role column.
 */
#include "masterdata/selectores.h"

#include "core/text.h"
#include "services/contaservicios.h"

namespace tallyra {

namespace {

bool empiezaPor(const Value& v, std::string_view prefijo) {
    const Value& d = v.deref();
    // True only for text starting with prefijo. rfind from position 0 tests a prefix without
    // scanning further.
    return d.isText() && d.asText().rfind(prefijo, 0) == 0;
}

// The position of a field in a row (0-based), or -1.
int indice(const DataSet& ds, std::string_view campo) { return ds.FieldPos(campo) - 1; }

}  // namespace

// SelectorModelo -------------------------------------------------------------------------

bool SelectorModelo::SetRango(int rango) {
    // Ranges are 1-based. With five names, 0 and 6 are refused and the current range is kept.
    if (rango < 1 || rango > static_cast<int>(Rangos().size())) return false;
    rango_ = rango;
    // A closed data set gets its filter later, when Recarga opens it.
    if (ds.IsOpen()) ds.SetFilter(Filtro(rango_));
    return true;
}

void SelectorModelo::Reinicia() {
    // Back to range 1 and no sort, ready for a fresh lookup.
    SetRango(1);
    if (ds.IsOpen()) ds.ClearSort();
}

bool SelectorModelo::Recarga(TContaServicios& srv) {
    DataSet nuevo;
    Lee(srv, nuevo);
    // The columns count as the same only when their number matches and every name matches by
    // position, ignoring ASCII case.
    bool misma = ds.IsOpen() && ds.FCount() == nuevo.FCount();
    for (int i = 1; misma && i <= ds.FCount(); ++i) misma = upperAscii(ds.FieldName(i)) == upperAscii(nuevo.FieldName(i));
    if (!misma) {
        // The first load (or a changed table): the structure comes from the
        // services; a new structure closes the data set, so the range goes back on.
        ds.SetStructure(nuevo.Structure());
        ds.Open();
        // rango_ is applied again because the new structure closed the data set.
        ds.SetFilter(Filtro(rango_));
    }
    RowSet rs;
    for (const FieldDef& f : nuevo.Structure()) rs.names.push_back(f.name);
    rs.rows = nuevo.Rows().arrayShared();
    // Filling keeps the data set's filters, its order and its position.
    return ds.Fill(std::move(rs));
}

// Accounts ------------------------------------------------------------------------------------

SelCuentaModelo::SelCuentaModelo() {
    ds.SetName("Cuentas");
    // A fixed structure, so Anade can add rows before any load.
    ds.SetStructure({{"CODIGO", 'C', 10}, {"NOMBRE", 'C', 60}, {"TIPO", 'C', 1}});
}

const std::vector<std::string>& SelCuentaModelo::Rangos() const {
    static const std::vector<std::string> r = {"Todos", "Clientes", "Proveedores y deudores", "Gastos", "Ingresos"};
    return r;
}

void SelCuentaModelo::Lee(TContaServicios& srv, DataSet& nuevo) { srv.DatasetCuentas(nuevo); }

DataSet::Predicate SelCuentaModelo::Filtro(int rango) const {
    // Prefixes per range, indexed by rango - 1. Range 2 keeps codes starting with 43 or 44, range
    // 4 those starting with 6. Range 1 has no prefixes, so it has no filter.
    static const std::vector<std::vector<std::string>> prefijos = {{}, {"43", "44"}, {"40", "41"}, {"6"}, {"7"}};
    // A null predicate means no filter: every row shows.
    if (rango < 1 || rango > static_cast<int>(prefijos.size()) || prefijos[rango - 1].empty()) return nullptr;
    int codigo = indice(ds, "CODIGO");
    // Without a CODIGO column, no filter applies.
    if (codigo < 0) return nullptr;
    std::vector<std::string> p = prefijos[rango - 1];
    return [codigo, p](const DataSet::Row& r) {
        // A row too short to hold the code is excluded rather than read past its end.
        if (codigo >= static_cast<int>(r.size())) return false;
        for (const std::string& x : p)
            if (empiezaPor(r[codigo], x)) return true;
        return false;
    };
}

void SelCuentaModelo::Anade(std::string_view codigo, std::string_view nombre, std::string_view tipo) {
    // Opened if needed, so a new account shows even before the first load.
    if (!ds.IsOpen()) ds.Open();
    ds.AddRow({Value::text(codigo), Value::text(nombre), Value::text(tipo)});
    ds.Refresh();  // a new row takes its place in the order
    // Moves the cursor to the account just added, in its sorted place.
    ds.Locate("CODIGO", Value::text(codigo));
}

// Third parties -------------------------------------------------------------------------------

const std::vector<std::string>& SelTerceroModelo::Rangos() const {
    static const std::vector<std::string> r = {"Todos", "Clientes y deudores", "Proveedores y acreedores",
                                               "Trabajadores", "Socios"};
    return r;
}

std::string SelTerceroModelo::ColumnaCuenta(int rango) {
    switch (rango) {
        // Each range from 2 to 5 reads its own account column. Range 1 and unknown ranges have
        // none, so CuentaDe answers an empty code.
        case 2: return "CuentaCliente";
        case 3: return "CuentaProveedor";
        case 4: return "CuentaTrabajador";
        case 5: return "CuentaSocio";
        default: return {};
    }
}

std::string SelTerceroModelo::CuentaDe(const DataSet::Row& fila) const {
    std::string columna = ColumnaCuenta(Rango());
    if (columna.empty()) return {};
    int i = indice(ds, columna);
    // A missing column or a short row gives an empty code instead of a failure.
    if (i < 0 || i >= static_cast<int>(fila.size())) return {};
    const Value& v = fila[i].deref();
    return v.isText() ? v.asText() : std::string();
}

void SelTerceroModelo::Lee(TContaServicios& srv, DataSet& nuevo) { srv.DatasetTerceros(nuevo); }

DataSet::Predicate SelTerceroModelo::Filtro(int rango) const {
    // Indexed by rango - 1. Range 1 has no role column and is refused on the next line before any
    // index is read.
    static const char* const roles[] = {nullptr, "Cliente", "Proveedor", "Trabajador", "Socio"};
    if (rango < 2 || rango > 5) return nullptr;
    int rol = indice(ds, roles[rango - 1]);
    if (rol < 0) return nullptr;
    return [rol](const DataSet::Row& r) {
        if (rol >= static_cast<int>(r.size())) return false;
        const Value& v = r[rol].deref();
        // A role stored as a number counts as true when it is non-zero.
        return v.isLogical() ? v.asLogical() : v.asNumber() != 0;
    };
}

void SelTerceroModelo::Anade(const std::vector<std::string>& campos, const std::vector<Value>& valores) {
    if (!ds.IsOpen()) return;  // never loaded: the next lookup reads it whole
    std::vector<Value> fila(ds.FCount());
    for (std::size_t i = 0; i < campos.size() && i < valores.size(); ++i)
        if (int p = ds.FieldPos(campos[i])) fila[p - 1] = valores[i];
    int c = indice(ds, "Codigo");
    // The code is read before the row is moved into the data set.
    Value codigo = c >= 0 ? fila[c] : Value();
    ds.AddRow(std::move(fila));
    ds.Refresh();
    // Finds the new row by its code once Refresh has put it in order.
    ds.Locate("Codigo", codigo);
}

}  // namespace tallyra
