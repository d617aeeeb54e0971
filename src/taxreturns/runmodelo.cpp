/*
 * Turns the run dialog's choices into a model number, a version and a period code, then runs a
 * model from start to end through TAeatModelo. The periods offered are narrowed to those the
 * model's own Periodos() lists, when it lists any. The rest converts between a field's stored
 * value and what the boxes form shows or takes back. It also gives the form's fixed messages,
 * writes the check text to its file and names the export file.
 */
#include "taxreturns/runmodelo.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/picture.h"
#include "core/round.h"
#include "core/text.h"
#include "services/sqlconditions.h"
#include "shell/smallfuncs.h"
#include "shell/typedtext.h"
#include "taxreturns/expvalor.h"
#include "taxreturns/taeatmodelo.h"

namespace tallyra {

ModeloElegido modeloDeTexto(const std::string& texto) {
    ModeloElegido m;
    // numberFromText reads the number the text starts with, so "303#2024.00: IVA" gives 303; the
    // cast drops any decimals. Without a "#" the version stays 0.
    m.modelo = static_cast<std::int64_t>(numberFromText(texto).asNumber());
    std::size_t almohadilla = texto.find('#');
    // The version is the number after the "#", rounded to cents: "#2024.004" gives 2024.00.
    if (almohadilla != std::string::npos)
        m.version = Round(numberFromText(std::string_view(texto).substr(almohadilla + 1)).asNumber(), 2);
    return m;
}

// With no blank, find answers npos and the whole text comes back: "A" stays "A".
std::string periodoDeTexto(const std::string& texto) { return texto.substr(0, texto.find(' ')); }

const std::vector<std::string>& periodosLiquidacion() {
    static const std::vector<std::string> p = {
        "1T - Primer trimestre", "2T - Segundo trimestre", "3T - Tercer trimestre", "4T - Cuarto trimestre",
        "01 - Enero",            "02 - Febrero ",          "03 - Marzo",            "04 - Abril",
        "05 - Mayo",             "06 - Junio",             "07 - Julio",            "08 - Agosto",
        "09 - Septiembre",       "10 - Octubre",           "11 - Noviembre",        "12 - Diciembre",
        ansi(u8"A - Año completo")};
    return p;
}

std::vector<std::string> periodosDeModelo(TContaServicios& srv, const ModeloElegido& m) {
    // No model means no script to ask for its periods.
    if (m.modelo == 0) return periodosLiquidacion();
    std::shared_ptr<TAeatModelo> modelo = TAeatModelo::New(srv, m.modelo, m.version);
    const std::vector<std::string> codigos = modelo->Periodos();
    // The engine is needed only for its script here, so it is ended at once.
    modelo->End();
    if (codigos.empty()) return periodosLiquidacion();
    std::vector<std::string> out;
    for (const std::string& p : periodosLiquidacion())
        if (std::find(codigos.begin(), codigos.end(), periodoDeTexto(p)) != codigos.end()) out.push_back(p);
    // A model whose codes match no item still gets every item rather than an empty list.
    return out.empty() ? periodosLiquidacion() : out;
}

std::shared_ptr<TAeatModelo> ejecutaModelo(TContaServicios& srv, const ModeloElegido& m, int ejercicio,
                                           const std::string& periodo, std::int32_t fecha,
                                           std::function<bool()> cancelado, const std::function<void()>& calculado) {
    std::shared_ptr<TAeatModelo> modelo = TAeatModelo::New(srv, m.modelo, m.version);
    modelo->dFecha = fecha;
    modelo->LoadData(ejercicio, periodo);
    // The stop check is installed only while Calculate runs; clearing it afterwards keeps the
    // caller's callback from being held by the returned model.
    modelo->Limite.cancelado = std::move(cancelado);
    modelo->Calculate();
    modelo->Limite.cancelado = nullptr;
    if (calculado) calculado();
    modelo->Edit();
    modelo->End();
    return modelo;
}

int seleccionLista(const std::vector<std::string>& lineas, const Value& valor, int tipo) {
    const Value& v = valor.deref();
    double n = valorNumerico(v);
    // A type 1 text such as "3", or a type 2 value of 3, selects the third line directly.
    if ((tipo == 1 && v.isText() && n > 0) || (tipo == 2 && n > 0)) return static_cast<int>(n);
    std::string t = sqlcond::allTrim(valorComoTexto(v));
    // Otherwise the first line beginning with the trimmed text wins: "M" in {"A - Anual", "M -
    // Mensual"} gives 2. An empty text matches the first line.
    for (std::size_t i = 0; i < lineas.size(); ++i)
        if (lineas[i].compare(0, t.size(), t) == 0) return static_cast<int>(i) + 1;
    // No line matched: the numeric value itself is taken as the item number.
    return static_cast<int>(n);
}

Value valorDeSeleccion(const std::string& linea, int impLong, int tipo) {
    // A list of a field that is not exported (length 0) keeps the choice's
    // value part rather than nothing.
    std::string s = impLong > 0 ? linea.substr(0, static_cast<std::size_t>(impLong)) : valorDeLinea(linea);
    return valorTecleado(s, tipo);
}

Value valorTecleado(const std::string& texto, int tipo) {
    return tipo >= 2 ? numberFromText(texto) : Value::text(texto);
}

std::string pictureCasilla(int tipo, int impLong) {
    switch (tipo) {
    // Type 2 shows at least one digit even when its export length is 0.
    case 2: return SMARTPICT(std::max(1, impLong));
    case 3: return SMARTPICT(6, 2);
    case 4: return SMARTPICT(14, 2);
    case 5: return SMARTPICT(18, 2);
    default: return {};
    }
}

std::string textoCasilla(const Value& valor, int tipo, int impLong) {
    const Value& v = valor.deref();
    std::string pic = pictureCasilla(tipo, impLong);
    // Types 2 to 5 show the number under their picture, type 6 the plain number, and any other
    // type its trimmed text.
    if (tipo >= 2 && tipo <= 5) return transform(Value::number(valorNumerico(v)), pic, PictureSettings{});
    if (tipo == 6) return valorComoTexto(Value::number(valorNumerico(v)));
    return sqlcond::allTrim(valorComoTexto(v));
}

std::string msgNoExportable() { return "Este modelo no es exportable. Imposible continuar"; }
std::string msgErroresModelo() { return ansi(u8"Se han encontrado errores en el módelo. Imposible continuar"); }
std::string nombreFicheroCheck() { return "Tallyra - Check Modelo.txt"; }

bool escribeCheck(const std::string& carpeta, const std::string& texto, std::string& ruta) {
    std::string c = carpeta;
    // Backslashes become slashes before the path is built.
    std::replace(c.begin(), c.end(), '\\', '/');
    std::filesystem::path p = ansiToPath(c) / ansiToPath(nombreFicheroCheck());
    // The path is given back before opening, so a failed write can still name the file.
    ruta = pathToAnsi(p);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(texto.data(), static_cast<std::streamsize>(texto.size()));
    out.close();
    // A failed write or close leaves failbit set, which makes the answer false.
    return !out.fail();
}

std::string filtroExportacion(std::int64_t modelo) {
    std::string m = std::to_string(modelo);
    // For model 303: "Modelos exportados Aeat (*.303)|*.303".
    return "Modelos exportados Aeat (*." + m + ")|*." + m;
}

std::string nombreExportacion(const std::string& nif, std::int64_t modelo) {
    return nif + "." + std::to_string(modelo);
}

}  // namespace tallyra
