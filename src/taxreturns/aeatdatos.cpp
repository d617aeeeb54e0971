/*
 * Turns the rows of the data services' data sets into the plain structs the return writers take,
 * and the open company into a DeclaranteAeat. The small readers each fetch one field by name from
 * the current row and dereference it before converting. recorre drives a callback over every row
 * and leaves the cursor at the first one. Each filas function builds one struct per row in
 * data-set order, while totalAeat190 reads only the first row.
 */
#include "taxreturns/aeatdatos.h"

#include "framework/dataset.h"
#include "services/contaservicios.h"

namespace tallyra {

namespace {

// A missing value (a third party that no longer exists) reads as nothing.
std::string texto(const DataSet& ds, const char* campo) {
    // A value that is not text, such as the missing value of a deleted third party, gives ""
    // instead of being converted.
    Value v = ds.FieldGet(campo);
    return v.deref().isText() ? v.deref().asText() : std::string();
}

double numero(const DataSet& ds, const char* campo) { return ds.FieldGet(campo).deref().asNumber(); }

std::int64_t entero(const DataSet& ds, const char* campo) { return ds.FieldGet(campo).deref().asInteger(); }

// Accepts either a logical field or a number: any nonzero integer reads as true.
bool logico(const DataSet& ds, const char* campo) {
    const Value v = ds.FieldGet(campo).deref();
    return v.isLogical() ? v.asLogical() : v.asInteger() != 0;
}

std::int32_t fecha(const DataSet& ds, const char* campo) { return ds.FieldGet(campo).deref().asDay(); }

// Every row of the data set, from the first; the position is put back to the first.
template <class F>
void recorre(DataSet& ds, F&& fila) {
    for (ds.GoTop(); !ds.Eof(); ds.Skip()) fila();
    ds.GoTop();
}

}  // namespace

std::vector<Fila347> filasAeat347(DataSet& ds) {
    std::vector<Fila347> out;
    // The capacity comes from RecCount before the walk, so the vector does not reallocate while it
    // fills.
    out.reserve(static_cast<std::size_t>(ds.RecCount()));
    recorre(ds, [&] {
        Fila347 f;
        f.tipo = texto(ds, "Tipo");
        f.cif = texto(ds, "Cif");
        f.cifPais = texto(ds, "CifPais");
        f.nombre = texto(ds, "Nombre");
        f.provincia = texto(ds, "Provincia");
        f.codPostal = texto(ds, "CodPostal");
        f.total = numero(ds, "Total347");
        f.trimestre[0] = numero(ds, "Total347_1");
        f.trimestre[1] = numero(ds, "Total347_2");
        f.trimestre[2] = numero(ds, "Total347_3");
        f.trimestre[3] = numero(ds, "Total347_4");
        f.critCaja = numero(ds, "TotalCritCaja");
        f.invSujPasivo = logico(ds, "InvSujPasivo");
        out.push_back(std::move(f));
    });
    return out;
}

// Reads only the first row, which holds the totals. An empty data set answers a default-built
// Total190.
Total190 totalAeat190(DataSet& ds) {
    Total190 t;
    ds.GoTop();
    if (ds.Eof()) return t;
    t.personas = entero(ds, "Personas");
    t.base = numero(ds, "Base");
    t.cuota = numero(ds, "Cuota");
    return t;
}

std::vector<Fila190> filasAeat190(DataSet& ds) {
    std::vector<Fila190> out;
    recorre(ds, [&] {
        Fila190 f;
        f.cif = texto(ds, "Cif");
        f.nombre = texto(ds, "Nombre");
        f.codPostal = texto(ds, "CodPostal");
        f.clave = texto(ds, "Clave");
        f.subClave = texto(ds, "SubClave");
        f.base = numero(ds, "Base");
        f.cuota = numero(ds, "Cuota");
        out.push_back(std::move(f));
    });
    return out;
}

std::vector<Fila340> filasAeat340(DataSet& ds) {
    // Index n of each table names line n + 1's field, matching the three-element arrays of
    // Fila340.
    static const char* const kBase[3] = {"Base1", "Base2", "Base3"};
    static const char* const kIva[3] = {"Iva1", "Iva2", "Iva3"};
    static const char* const kRec[3] = {"Rec1", "Rec2", "Rec3"};
    static const char* const kCodIva[3] = {"CodIva1", "CodIva2", "CodIva3"};
    static const char* const kPorIva[3] = {"PorIva1", "PorIva2", "PorIva3"};
    static const char* const kPorRec[3] = {"PorRec1", "PorRec2", "PorRec3"};
    std::vector<Fila340> out;
    recorre(ds, [&] {
        Fila340 f;
        f.tipo = texto(ds, "Tipo");
        f.fecha = fecha(ds, "Fecha");
        f.fechaOp = fecha(ds, "FechaOP");
        f.numDoc = texto(ds, "Numdoc");
        for (int n = 0; n < 3; ++n) {
            f.base[n] = numero(ds, kBase[n]);
            f.iva[n] = numero(ds, kIva[n]);
            f.rec[n] = numero(ds, kRec[n]);
            f.codIva[n] = entero(ds, kCodIva[n]);
            f.porIva[n] = numero(ds, kPorIva[n]);
            f.porRec[n] = numero(ds, kPorRec[n]);
        }
        f.tiqIni = entero(ds, "TiqIni");
        f.tiqFin = entero(ds, "TiqFin");
        f.claveOp = texto(ds, "ClaveOp");
        f.esIgic = logico(ds, "EsIgic");
        // Only the exact value 1 marks capital goods: 2 or -1 read as false, unlike the nonzero
        // test of logico.
        f.esBi = entero(ds, "Esbi") == 1;
        f.nombre = texto(ds, "Nombre");
        f.cif = texto(ds, "Cif");
        f.cifPais = texto(ds, "CifPais");
        // Narrowed from 64 to 32 bits.
        f.cifTipo = static_cast<int>(entero(ds, "CifTipo"));
        f.numReg = entero(ds, "NumReg");
        f.fecPago = fecha(ds, "FecPago");
        f.ccImporte = numero(ds, "CCImporte");
        f.fPagoHacienda = texto(ds, "FPagoHacienda");
        f.cuentaBancaria = texto(ds, "CuentaBancaria");
        f.chequeBancario = texto(ds, "ChequeBancario");
        out.push_back(std::move(f));
    });
    return out;
}

// `dvd` decides the declarant's Soporte: llenaDeclaranteAeat writes "C" when it is set and "T"
// otherwise.
DeclaranteAeat declaranteAeat(const TContaServicios& srv, bool dvd) {
    DeclaranteAeat d;
    d.nif = srv.Nif();
    d.nombre = srv.Empresa();
    d.telefono = srv.TfFijo();
    d.contacto = srv.Contacto();
    d.email = srv.Email();
    d.dvd = dvd;
    return d;
}

}  // namespace tallyra
