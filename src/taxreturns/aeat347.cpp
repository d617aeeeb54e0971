/*
 * Lays out and writes the model 347 file. The two constructors place each member by 1-based,
 * inclusive character positions in a 500-character record. llenaDeclarante347 fills the declarant
 * record from the company and the totals of all rows, and llenaDeclarado347 fills one third-party
 * record from one Fila347. GrabaAeat347 joins them through an AeatFichero: Crea, then the
 * declarant, then one record per row, then Cierra. It stops at the first step that fails.
 */
#include "taxreturns/aeat347.h"

#include "core/round.h"

namespace tallyra {

// Positions 1 to 135 are the common declarant head from miembrosDeclaranteAeat. The totals follow,
// for example TotalPersonas at 136 to 144, which is nine digits. The members run without gaps up
// to 500.
TAeatRec347_1::TAeatRec347_1() : TAeatRecord(500) {
    miembrosDeclaranteAeat(*this, 347);
    AddMember("TotalPersonas", "N", 136, 144);
    AddMember("TotalImportePersonas", "D", 145, 160);
    AddMember("TotalInmuebles", "N", 161, 169);
    AddMember("TotalImporteInmuebles", "D", 170, 185);
    AddMember("Blancos1", "C", 186, 390);
    AddMember("Representante", "C", 391, 399);
    AddMember("Blancos2", "C", 400, 487);
    AddMember("SelloElectronico", "C", 488, 500);
}

// Tipo 2, Modelo 347 and TipoHoja "D" are fixed values set here. Every other member is filled, or
// left as it is, by llenaDeclarado347.
TAeatRec347_2::TAeatRec347_2() : TAeatRecord(500) {
    AddMember("Tipo", "N", 1, 1, Value::integer(2));
    AddMember("Modelo", "N", 2, 4, Value::integer(347));
    AddMember("Ejercicio", "N", 5, 8);
    AddMember("NifDeclarante", "C", 9, 17);
    AddMember("NifDeclarado", "C", 18, 26);
    AddMember("NifRepresentante", "C", 27, 35);
    AddMember("Nombre", "C", 36, 75);
    AddMember("TipoHoja", "C", 76, 76, Value::text("D"));
    AddMember("CodigoProvincia", "N", 77, 78);
    AddMember("CodigoPais", "C", 79, 80);
    AddMember("Blancos1", "C", 81, 81);
    AddMember("ClaveOperacion", "C", 82, 82);
    AddMember("ImporteAnualOperaciones", "D", 83, 98);
    AddMember("OperacionSeguro", "C", 99, 99);
    AddMember("Arrendamiento", "C", 100, 100);
    AddMember("ImporteMetalico", "A", 101, 115);
    AddMember("ImporteAnualInmuebles", "D", 116, 131);
    AddMember("EjercicioOperCobroMetalico", "N", 132, 135);
    AddMember("ImporteTrim1Operaciones", "D", 136, 151);
    AddMember("ImporteTrim1Inmuebles", "D", 152, 167);
    AddMember("ImporteTrim2Operaciones", "D", 168, 183);
    AddMember("ImporteTrim2Inmuebles", "D", 184, 199);
    AddMember("ImporteTrim3Operaciones", "D", 200, 215);
    AddMember("ImporteTrim3Inmuebles", "D", 216, 231);
    AddMember("ImporteTrim4Operaciones", "D", 232, 247);
    AddMember("ImporteTrim4Inmuebles", "D", 248, 263);
    AddMember("OpComunitarioPais", "C", 264, 265);
    AddMember("OpComunitarioNumero", "C", 266, 280);
    AddMember("OpConCriterioCaja", "C", 281, 281);
    AddMember("OpConInvSujPasivo", "C", 282, 282);
    AddMember("OpVincRegDistAduanero", "C", 283, 283);
    AddMember("ImporteOpCriterioCaja", "D", 284, 299);
    AddMember("Blancos2", "C", 300, 500);
}

// The amounts are summed as whole cents and converted back once at the end, so per-row float error
// does not build up: 0.10 + 0.20 gives 10 + 20 = 30 cents, which becomes 0.30. TotalPersonas is
// the number of rows, so a party with both an issued and a received row counts twice.
void llenaDeclarante347(TAeatRec347_1& r, int anio, const DeclaranteAeat& d, const std::vector<Fila347>& filas) {
    std::int64_t total = 0;
    for (const Fila347& f : filas) total += toCents(f.total);
    llenaDeclaranteAeat(r, anio, d, kIdentificador347);
    r.SetValue("TotalPersonas", static_cast<std::int64_t>(filas.size()));
    r.SetValue("TotalImportePersonas", fromCents(total));
}

// For a Spanish party (country empty or "ES"), the id goes to NifDeclarado and CodigoPais is not
// set. For a foreign party, NifDeclarado is not set, and the country and id go to CodigoPais,
// OpComunitarioPais and OpComunitarioNumero. The province is the first two postal-code digits
// ("28001" gives 28), or 99 abroad.
void llenaDeclarado347(TAeatRec347_2& r, int anio, const DeclaranteAeat& d, const Fila347& f) {
    static const char* const kTrimestres[4] = {"ImporteTrim1Operaciones", "ImporteTrim2Operaciones",
                                               "ImporteTrim3Operaciones", "ImporteTrim4Operaciones"};
    r.SetValue("Ejercicio", anio);
    r.SetValue("NifDeclarante", d.nif);
    bool espana = paisEspanaAeat(f.cifPais);
    const std::string nif = nifSinPaisAeat(f.cif, f.cifPais);
    if (espana) r.SetValue("NifDeclarado", nif);
    r.SetValue("Nombre", f.nombre);
    r.SetValue("CodigoProvincia", provinciaAeat(f.cifPais, f.codPostal));
    if (!espana) r.SetValue("CodigoPais", paisAeat(f.cifPais));
    // Tipo "S" gives key A. Every other tipo, including an empty one, gives B.
    r.SetValue("ClaveOperacion", f.tipo == "S" ? "A" : "B");
    r.SetValue("ImporteAnualOperaciones", f.total);
    for (int t = 0; t < 4; ++t) r.SetValue(kTrimestres[t], f.trimestre[t]);
    if (!espana) {
        r.SetValue("OpComunitarioPais", paisAeat(f.cifPais));
        r.SetValue("OpComunitarioNumero", nif);
    }
    if (f.invSujPasivo) r.SetValue("OpConInvSujPasivo", "X");
    // The flag and the amount are written only when the cash-basis part is at least one cent after
    // conversion. Zero and negative amounts leave both blank.
    if (toCents(f.critCaja) > 0) {
        r.SetValue("OpConCriterioCaja", "X");
        r.SetValue("ImporteOpCriterioCaja", f.critCaja);
    }
}

// Crea and Cierra report their own outcomes to the user. On an early return the AeatFichero
// destructor removes the temporary file, so nothing is left at `fichero`.
bool GrabaAeat347(const std::string& fichero, int anio, const DeclaranteAeat& d, const std::vector<Fila347>& filas) {
    AeatFichero out;
    if (!out.Crea(fichero, msgAeatNoCreado())) return false;
    TAeatRec347_1 declarante;
    llenaDeclarante347(declarante, anio, d, filas);
    if (!out.Graba(declarante)) return false;
    TAeatRec347_2 declarado;
    for (const Fila347& f : filas) {
        // Reset runs before each fill because llenaDeclarado347 sets several members only
        // conditionally, by country, reverse charge or cash basis.
        declarado.Reset();
        llenaDeclarado347(declarado, anio, d, f);
        if (!out.Graba(declarado)) return false;
    }
    return out.Cierra();
}

}  // namespace tallyra
