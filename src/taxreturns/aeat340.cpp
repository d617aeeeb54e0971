#include "taxreturns/aeat340.h"

#include <cstdio>

#include "core/interaction.h"
#include "core/round.h"
#include "core/text.h"

namespace tallyra {

TAeatRec340_1::TAeatRec340_1() : TAeatRecord(500) {
    miembrosDeclaranteAeat(*this, 340);
    // Periodo is the month in two digits (month 3 gives "03"), placed after the shared declarant
    // members.
    AddMember("Periodo", "C", 136, 137);
    AddMember("TotalRegistros", "N", 138, 146);
    AddMember("TotalBaseImponible", "D", 147, 164);
    AddMember("TotalCuota", "D", 165, 182);
    AddMember("TotalTotal", "D", 183, 200);
    AddMember("Blancos1", "C", 201, 390);
    AddMember("Representante", "C", 391, 399);
    AddMember("SelloElectronico", "C", 400, 415);
    AddMember("Blancos2", "C", 416, 500);
}

TAeatRec340_2::TAeatRec340_2() : TAeatRecord(500) {
    AddMember("Tipo", "N", 1, 1, Value::integer(2));
    AddMember("Modelo", "N", 2, 4, Value::integer(340));
    AddMember("Ejercicio", "N", 5, 8);
    AddMember("NifDeclarante", "C", 9, 17);
    AddMember("NifDeclarado", "C", 18, 26);
    AddMember("NifRepresentante", "C", 27, 35);
    AddMember("Nombre", "C", 36, 75);
    AddMember("CodigoPais", "C", 76, 77, Value::text("ES"));
    AddMember("ClaveNif", "N", 78, 78, Value::integer(1));
    AddMember("NifEnSuPais", "C", 79, 98);
    AddMember("ClaveLibro", "C", 99, 99);
    AddMember("ClaveOperacion", "C", 100, 100);
    AddMember("FechaExp", "F", 101, 108);
    AddMember("FechaOp", "F", 109, 116);
    AddMember("TipoImpositivo", "A", 117, 121);
    AddMember("BaseImponible", "D", 122, 135);
    AddMember("CuotaIva", "D", 136, 149);
    AddMember("TotalFactura", "D", 150, 163);
    AddMember("BaseImponibleACoste", "D", 164, 177);
    AddMember("IdentificadorFactura", "C", 178, 217);
    AddMember("NumeroRegistro", "C", 218, 235);
    // Issued books. A record stands for one invoice unless it sums tickets.
    AddMember("ExpNumeroFacturas", "N", 236, 243, Value::integer(1), "E");
    AddMember("ExpNumeroDesglose", "N", 244, 245, Value::integer(1), "E");
    AddMember("ExpTiquesIni", "C", 246, 285, Value(), "E");
    AddMember("ExpTiquesFin", "C", 286, 325, Value(), "E");
    AddMember("ExpIdFacturaRectificada", "C", 326, 365, Value(), "E");
    AddMember("ExpTipoRecargo", "A", 366, 370, Value(), "E");
    AddMember("ExpCuotaRecargo", "D", 371, 384, Value(), "E");
    AddMember("ExpSitInmueble", "N", 385, 385, Value(), "E");
    AddMember("ExpRefCatastral", "C", 386, 410, Value(), "E");
    AddMember("ExpImpMetalico", "A", 411, 425, Value(), "E");
    AddMember("ExpPeriodoMetalico", "N", 426, 429, Value(), "E");
    AddMember("ExpImpInmuebles", "A", 430, 444, Value(), "E");
    // The collection and payment dates are the cash-basis ones only (key Z).
    AddMember("ExpFechaCobro", "F", 445, 452, Value::emptyDate(), "E");
    AddMember("ExpImporteCobro", "A", 453, 465, Value(), "E");
    AddMember("ExpMedioCobro", "C", 466, 466, Value(), "E");
    AddMember("ExpInfoCobro", "C", 467, 500, Value(), "E");
    // Received books.
    AddMember("RecNumeroFacturas", "N", 236, 253, Value::integer(1), "R");
    AddMember("RecNumeroDesglose", "N", 254, 255, Value::integer(1), "R");
    AddMember("RecTiquesIni", "C", 256, 295, Value(), "R");
    AddMember("RecTiquesFin", "C", 296, 335, Value(), "R");
    AddMember("RecCuotaDeducible", "D", 336, 349, Value(), "R");
    AddMember("RecFechaPago", "F", 350, 357, Value::emptyDate(), "R");
    AddMember("RecImportePago", "A", 358, 370, Value(), "R");
    AddMember("RecMedioPago", "C", 371, 371, Value(), "R");
    AddMember("RecInfoPago", "C", 372, 405, Value(), "R");
    AddMember("RecBlancos", "C", 406, 500, Value(), "R");
}

std::string TAeatRec340_2::Grupo() const {
    // ClaveLibro must already be set. Any other key, or none, gives the empty group, whose records
    // write only the ungrouped members.
    const Value v = GetValue("ClaveLibro").deref();
    std::string clave = v.isText() ? upperAscii(v.asText()) : std::string();
    if (clave == "E" || clave == "F") return "E";
    if (clave == "I" || clave == "R" || clave == "J" || clave == "S") return "R";
    return {};
}

bool TAeatRec340_2::Writes(const AeatMember& m) const { return m.group.empty() || m.group == Grupo(); }

std::int64_t identificador340(int mes, int presentacion) {
    // The model number comes first, then the month and the submission in the last digits: month 3
    // and submission 1 give 3400000030001. A submission of 10000 or more would run into the
    // month's digits.
    return 340LL * 10000000000LL + static_cast<std::int64_t>(mes) * 10000 + presentacion;
}

std::string claveLibro340(const Fila340& f) {
    if (f.tipo == "R") return f.esIgic ? "F" : "E";
    if (f.esBi) return f.esIgic ? "J" : "I";
    return f.esIgic ? "S" : "R";
}

bool lineaConRegistro340(const Fila340& f, int n) { return n == 1 || f.codIva[n - 1] != 0; }

void llenaDeclarante340(TAeatRec340_1& r, int anio, int mes, int presentacion, const DeclaranteAeat& d,
                        const std::vector<Fila340>& filas) {
    // Amounts are summed as whole cents and turned back once: a base of 100.10 with IVA of 21.02
    // gives a TotalTotal of 12112 cents, 121.12.
    std::int64_t registros = 0, base = 0, cuota = 0;
    for (const Fila340& f : filas)
        for (int n = 1; n <= 3; ++n) {
            if (!lineaConRegistro340(f, n)) continue;
            ++registros;
            base += toCents(f.base[n - 1]);
            // The quota total holds rec as well as iva.
            cuota += toCents(f.iva[n - 1]) + toCents(f.rec[n - 1]);
        }
    char periodo[8];
    std::snprintf(periodo, sizeof periodo, "%02d", mes);
    llenaDeclaranteAeat(r, anio, d, identificador340(mes, presentacion));
    r.SetValue("Periodo", periodo);
    r.SetValue("TotalRegistros", registros);
    r.SetValue("TotalBaseImponible", fromCents(base));
    r.SetValue("TotalCuota", fromCents(cuota));
    r.SetValue("TotalTotal", fromCents(base + cuota));
}

namespace {

// A ticket number as the 30 digits the layout asks for.
std::string tique(std::int64_t n) {
    char buf[40];
    // The sign is dropped and the number is zero-filled to 30 digits, so 42 becomes 28 zeros then
    // 42.
    std::snprintf(buf, sizeof buf, "%030lld", static_cast<long long>(n < 0 ? -n : n));
    return buf;
}

// The register number: the book's tax, the invoice's kind and its number.
std::string numeroRegistro(const Fila340& f) {
    char buf[24];
    // esIgic false, tipo R and numReg 57 give IVA-R-0000000057.
    std::snprintf(buf, sizeof buf, "%010lld", static_cast<long long>(f.numReg));
    return std::string(f.esIgic ? "IGI-" : "IVA-") + f.tipo + "-" + buf;
}

}  // namespace

void llenaRegistro340(TAeatRec340_2& r, int anio, const DeclaranteAeat& d, const Fila340& f, int n) {
    // n picks one of the row's three tax lines through index i.
    const std::size_t i = static_cast<std::size_t>(n - 1);
    const std::string libro = claveLibro340(f);
    const std::string clave = upperAscii(f.claveOp);
    const bool espana = paisEspanaAeat(f.cifPais);
    const std::string pais = espana ? std::string("ES") : paisAeat(f.cifPais);
    r.SetValue("Ejercicio", anio);
    r.SetValue("NifDeclarante", d.nif);
    // For Spain the NIF goes into NifDeclarado. For other countries NifDeclarado stays unset and
    // NifEnSuPais gets the country code before the NIF.
    const std::string nif = nifSinPaisAeat(f.cif, f.cifPais);
    if (espana) r.SetValue("NifDeclarado", nif);
    r.SetValue("Nombre", f.nombre);
    r.SetValue("CodigoPais", pais);
    // A cifTipo of zero or less falls back to key 1.
    r.SetValue("ClaveNif", f.cifTipo > 0 ? f.cifTipo : 1);
    if (!espana) r.SetValue("NifEnSuPais", pais + nif);
    r.SetValue("ClaveLibro", libro);
    r.SetValue("ClaveOperacion", clave);
    r.SetValue("FechaExp", Value::date(f.fecha));
    // An invoice stored without its operation date took place on its date.
    r.SetValue("FechaOp", Value::date(f.fechaOp != kEmptyDay ? f.fechaOp : f.fecha));
    // The quota and total go through cents as in llenaDeclarante340, so each record rounds like
    // the totals.
    std::int64_t cuota = toCents(f.iva[i]) + toCents(f.rec[i]);
    r.SetValue("TipoImpositivo", f.porIva[i]);
    r.SetValue("BaseImponible", f.base[i]);
    r.SetValue("CuotaIva", fromCents(cuota));
    r.SetValue("TotalFactura", fromCents(toCents(f.base[i]) + cuota));
    r.SetValue("IdentificadorFactura", f.numDoc);
    r.SetValue("NumeroRegistro", numeroRegistro(f));

    // Keys A and B summarize tickets. The invoice count is the span, so tickets 101 to 150 give
    // 50, and both ends are written as ticket numbers.
    const bool tiques = clave == "A" || clave == "B";
    const bool caja = clave == "Z";
    // The payment's detail: the cheque for a payment by cheque, else the account.
    const std::string info = upperAscii(f.fPagoHacienda) == "T" ? f.chequeBancario : f.cuentaBancaria;
    // Grupo reads the ClaveLibro set above, so this test must follow it. An empty group also lands
    // in the else branch, whose values are then not written.
    if (r.Grupo() == "E") {
        if (tiques) {
            r.SetValue("ExpNumeroFacturas", f.tiqFin - f.tiqIni + 1);
            r.SetValue("ExpTiquesIni", tique(f.tiqIni));
            r.SetValue("ExpTiquesFin", tique(f.tiqFin));
        }
        // The surcharge rate and amount are set for every issued record, not only the cash-basis
        // ones.
        r.SetValue("ExpTipoRecargo", f.porRec[i]);
        r.SetValue("ExpCuotaRecargo", f.rec[i]);
        if (caja) {
            r.SetValue("ExpFechaCobro", Value::date(f.fecPago));
            r.SetValue("ExpImporteCobro", f.ccImporte);
            r.SetValue("ExpMedioCobro", f.fPagoHacienda);
            r.SetValue("ExpInfoCobro", info);
        }
    } else {
        if (tiques) {
            r.SetValue("RecNumeroFacturas", f.tiqFin - f.tiqIni + 1);
            r.SetValue("RecTiquesIni", tique(f.tiqIni));
            r.SetValue("RecTiquesFin", tique(f.tiqFin));
        }
        if (caja) {
            r.SetValue("RecFechaPago", Value::date(f.fecPago));
            r.SetValue("RecImportePago", f.ccImporte);
            r.SetValue("RecMedioPago", f.fPagoHacienda);
            r.SetValue("RecInfoPago", info);
        }
    }
}

bool GrabaAeat340(const std::string& fichero, int anio, int mes, int presentacion, const DeclaranteAeat& d,
                  const std::vector<Fila340>& filas, Progress* progress) {
    AeatFichero out;
    if (!out.Crea(fichero, msgAeatNoCreado())) return false;
    // A marquee while the records are written (their number is not shown);
    // stopped on every way out, full only when the file is in place.
    struct Marquesina {
        Progress* p;
        bool llena = false;
        // A null progress is allowed, and every use checks p first.
        explicit Marquesina(Progress* p) : p(p) {
            if (p) p->setMaximum(0);
        }
        ~Marquesina() {
            if (!p) return;
            // The destructor runs on each return, failed writes included, and leaves either a
            // finished bar at 1 of 1 or an empty one at 0.
            p->setMaximum(1);
            p->setValue(llena ? 1 : 0);
        }
    } marquesina(progress);
    TAeatRec340_1 declarante;
    // The declarant goes first with totals over all rows, so the rows are walked twice.
    llenaDeclarante340(declarante, anio, mes, presentacion, d, filas);
    if (!out.Graba(declarante)) return false;
    TAeatRec340_2 registro;
    for (const Fila340& f : filas)
        for (int n = 1; n <= 3; ++n) {
            if (!lineaConRegistro340(f, n)) continue;
            registro.Reset();
            llenaRegistro340(registro, anio, d, f, n);
            if (!out.Graba(registro)) return false;
        }
    // Reached only after every record has been written.
    marquesina.llena = true;
    return out.Cierra();
}

}  // namespace tallyra
