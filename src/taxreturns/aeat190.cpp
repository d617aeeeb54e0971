/*
 * Writes the yearly withholding return file: a declarant record with the totals, then one
 * recipient record per detail row. GrabaAeat190 tells the user and stops when no recipients are
 * counted. Otherwise it creates the file through AeatFichero, fills the declarant record with
 * llenaDeclarante190 and writes it first. It then reuses one recipient record, filled by
 * llenaPerceptor190, for each row. A failed creation or write answers false at once; otherwise the
 * answer is Cierra's.
 */
#include "taxreturns/aeat190.h"

#include <cstdlib>

#include "core/interaction.h"
#include "core/text.h"

namespace tallyra {

TAeatRec190_1::TAeatRec190_1() : TAeatRecord(500) {
    // The declarant members shared by the returns come first, and the ones below continue from
    // position 136.
    miembrosDeclaranteAeat(*this, 190);
    AddMember("TotalPerceptores", "N", 136, 144);
    AddMember("TotalPercepciones", "D", 145, 160);
    AddMember("TotalRetenciones", "A", 161, 175);
    AddMember("CorreoElectronico", "C", 176, 225);
}

TAeatRec190_2::TAeatRec190_2() : TAeatRecord(500) {
    // Type 2 and model 190 are built in as defaults, so the fill functions never set them.
    AddMember("Tipo", "N", 1, 1, Value::integer(2));
    AddMember("Modelo", "N", 2, 4, Value::integer(190));
    AddMember("Ejercicio", "N", 5, 8);
    AddMember("Nif", "C", 9, 17);
    AddMember("NifPerceptor", "C", 18, 26);
    AddMember("NifRpteLegal", "C", 27, 35);
    AddMember("Nombre", "C", 36, 75);
    AddMember("CodigoProvincia", "N", 76, 77);
    AddMember("ClavePercepcion", "C", 78, 78);
    AddMember("SubClavePercepcion", "N", 79, 80);
    AddMember("DinerariasPercepciones", "D", 81, 94);
    AddMember("DinerariasRetenciones", "A", 95, 107);
    AddMember("EnEspeciePercepciones", "D", 108, 121);
    AddMember("EnEspecieACuentaEfectuados", "A", 122, 134);
    AddMember("EnEspecieACuentaRepercutidos", "A", 135, 147);
    AddMember("EjercicioDevengo", "N", 148, 151);
    AddMember("CeutaMelilla", "N", 152, 152);
    AddMember("AnoNacimiento", "N", 153, 156);
    AddMember("SituacionFamiliar", "N", 157, 157);
    AddMember("NifConyuge", "C", 158, 166);
    AddMember("Discapacidad", "N", 167, 167);
    AddMember("Contrato", "N", 168, 168);
    AddMember("MovilidadGeo2014", "C", 169, 169);
    AddMember("MovilidadGeografica", "N", 170, 170);
    AddMember("ReduccionesAplicables", "A", 171, 183);
    AddMember("GastosDeducibles", "A", 184, 196);
    AddMember("PensionesCompensatorias", "A", 197, 209);
    AddMember("AnualidadAlimentos", "A", 210, 222);
    AddMember("Hijos", "N", 223, 228);
    AddMember("HijosDiscapacidad", "N", 229, 240);
    AddMember("Ascendientes", "N", 241, 244);
    AddMember("AscendientesDiscapacidad", "N", 245, 250);
    AddMember("Computo3Hijos", "N", 251, 253);
    AddMember("PrestamoVivienda", "N", 254, 254);
    AddMember("PercepPorIncLaboral", "D", 255, 268);
    AddMember("RetenPercepPorIncLaboral", "A", 269, 281);
    AddMember("AcuentaPercepPorIncLaboral", "D", 282, 295);
    AddMember("AcuentaIngresosPorIncLaboral", "A", 296, 308);
    AddMember("AcuentaIngresosRepPorIncLaboral", "A", 309, 321);
}

std::string msgAeat190SinRetenciones() {
    return ansi(u8"No se encontró ninguna retención en el periodo indicado");
}

void llenaDeclarante190(TAeatRec190_1& r, int anio, const DeclaranteAeat& d, const Total190& t) {
    llenaDeclaranteAeat(r, anio, d, kIdentificador190);
    // The count, base and withheld amount are taken from t as given, not summed from the rows.
    r.SetValue("TotalPerceptores", t.personas);
    r.SetValue("TotalPercepciones", t.base);
    r.SetValue("TotalRetenciones", t.cuota);
    r.SetValue("CorreoElectronico", d.email);
}

void llenaPerceptor190(TAeatRec190_2& r, int anio, const DeclaranteAeat& d, const Fila190& f) {
    r.SetValue("Ejercicio", anio);
    r.SetValue("Nif", d.nif);
    r.SetValue("NifPerceptor", f.cif);
    r.SetValue("Nombre", f.nombre);
    // The province code is derived from the recipient's postal code.
    r.SetValue("CodigoProvincia", codigoProvinciaAeat(f.codPostal));
    r.SetValue("ClavePercepcion", f.clave);
    // The sub-key's numeric value: "01" is 1, an empty one 0.
    r.SetValue("SubClavePercepcion", std::atoi(f.subClave.c_str()));
    r.SetValue("DinerariasPercepciones", f.base);
    r.SetValue("DinerariasRetenciones", f.cuota);
}

bool GrabaAeat190(const std::string& fichero, int anio, const DeclaranteAeat& d, const Total190& total,
                  const std::vector<Fila190>& filas) {
    // Only the recipient count is checked. With it at zero, the rows are ignored and no file is
    // created.
    if (total.personas == 0) {
        interaction().stop(msgAeat190SinRetenciones(), "");
        return false;
    }
    AeatFichero out;
    if (!out.Crea(fichero, msgAeatErrorCreacion())) return false;
    TAeatRec190_1 declarante;
    llenaDeclarante190(declarante, anio, d, total);
    if (!out.Graba(declarante)) return false;
    // Declared outside the loop so one record object serves every row.
    TAeatRec190_2 perceptor;
    for (const Fila190& f : filas) {
        perceptor.Reset();
        llenaPerceptor190(perceptor, anio, d, f);
        // A failed write stops at once, skipping both Cierra and the remaining rows.
        if (!out.Graba(perceptor)) return false;
    }
    return out.Cierra();
}

}  // namespace tallyra
