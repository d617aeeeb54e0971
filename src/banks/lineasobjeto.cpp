/*
 * Fills a six-column data set with the lines of an entry or invoice, and reads the account name
 * and balance of the current line. lineasObjeto opens the set with the fixed structure on first
 * use and empties it. An entry's lines are copied as they are, name and balance included. An
 * invoice's lines come from lineasFactura with name and balance left empty, and cuentaActiva looks
 * these up through the services when the line lacks a name.
 */
#include "banks/lineasobjeto.h"

#include "core/round.h"
#include "entries/tasientocontable.h"
#include "services/lineasfactura.h"
#include "invoices/tfacturacontable.h"
#include "services/contaservicios.h"
#include "shell/contashellservices.h"

namespace tallyra {

std::vector<FieldDef> estructuraLineasObjeto() {
    return {{"CUENTA", 'C', 10, 0},  {"DESCRIP", 'C', 60, 0}, {"TIPO", 'C', 1, 0},
            {"IMPORTE", 'N', 14, 2}, {"NOMBRE", 'C', 60, 0},  {"SALDO", 'N', 14, 2}};
}

// Any object that is neither an entry nor an invoice, null included, leaves the set open but
// empty.
void lineasObjeto(const Object* obj, DataSet& ds) {
    if (!ds.IsOpen()) {
        ds.SetStructure(estructuraLineasObjeto());
        ds.Open();
    }
    ds.Zap();
    if (auto* a = dynamic_cast<const TAsientoContable*>(obj)) {
        for (const Value& l : a->aApuntes.deref().items()) {
            const auto& c = l.deref().items();
            ds.AddRow({c[linea::CUENTA], c[linea::DESCRIP], c[linea::TIPO], c[linea::IMPORTE], c[linea::NOMBRE],
                       c[linea::SALDO]});
        }
    } else if (auto* f = dynamic_cast<const TFacturaContable*>(obj)) {
        // Amounts are stored as numbers of width 14 with 2 decimals, matching the IMPORTE column.
        for (const LineaFactura& l : lineasFactura(*f, f->TiposIva(), f->Configuracion()))
            ds.AddRow({Value::text(l.cuenta), Value::text(l.descrip), Value::text(l.tipo),
                       Value::number(l.importe, 14, 2), Value(), Value()});
    }
    // Refresh makes the added rows visible, and GoTop leaves the first line as the current one.
    ds.Refresh();
    ds.GoTop();
}

void cuentaActiva(const DataSet& ds, std::string& nombre, double& saldo) {
    nombre.clear();
    saldo = 0;
    if (ds.RecCount() == 0 || ds.Eof()) return;
    const Value n = ds.FieldGet("NOMBRE").deref();
    nombre = n.isText() ? n.asText() : std::string();
    saldo = ds.FieldGet("SALDO").deref().asNumber();
    // The lookup runs only for a nameless line while the services are connected; for example,
    // debit 150.25 and credit 50.10 give a balance of 100.15.
    if (nombre.empty() && OSRV && OSRV->EstaConectado()) {
        // A line without its account's data (an invoice's) looks it up.
        std::string codigo = ds.FieldGet("CUENTA").deref().asText();
        double debe = 0, haber = 0;
        if (OSRV->GetCuentaInfo(codigo, nombre, debe, haber)) saldo = Round(debe - haber, 2);
    }
}

}  // namespace tallyra
