/*
 * Turns a host class's registered methods and properties into lists of routines sorted by name,
 * then renders them as a help topic in the help tool's XML. rutinasDe reads the registry, and
 * temaAyuda only formats what it is given, escaping each text once before inserting it.
 */
#include "scripting/rutinas.h"

#include <algorithm>

#include "core/text.h"

namespace tallyra::scripting {

namespace {

// Replaces &, <, > and " with entities and copies every other byte unchanged, so Windows-1252 text
// keeps its bytes.
std::string xml(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// Compares upper-cased ASCII forms, so "getIva" and "GETIVA" sort as equal.
bool porNombre(const Rutina& a, const Rutina& b) { return upperAscii(a.nombre) < upperAscii(b.nombre); }

// Copies the name and the member's documentation (description, parameters, returns) into a Rutina.
Rutina rutina(const std::string& nombre, const MemberDoc& d) {
    return {nombre, d.description, d.params, d.returns};
}

// Inserts both texts as given; callers escape them first, so that markup such as the parameter
// list can pass through.
std::string fila(const std::string& titulo, const std::string& contenido) {
    return "      <tr><td><b>" + titulo + "</b></td><td>" + contenido + "</td></tr>\r\n";
}

}  // namespace

// The registry maps are keyed, so their order is not the display order; each list is sorted
// afterwards by porNombre.
RutinasClase rutinasDe(const HostClass& clase) {
    RutinasClase r;
    for (const auto& [k, m] : clase.methods()) r.metodos.push_back(rutina(m.name, m.doc));
    for (const auto& [k, p] : clase.properties()) r.miembros.push_back(rutina(p.name, p.doc));
    std::sort(r.metodos.begin(), r.metodos.end(), porNombre);
    std::sort(r.miembros.begin(), r.miembros.end(), porNombre);
    return r;
}

// Builds the topic line by line with CRLF endings, in the fixed element order the header
// describes.
std::string temaAyuda(const RutinasClase& rutinas, const std::string& clase) {
    const std::string titulo = "Clase " + clase;
    std::string t;
    t += "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n";
    t += "<topic id=\"Clase_" + xml(clase) + "\" helpcontext=\"6010\">\r\n";
    t += "  <keywords><keyword>" + xml(titulo) + "</keyword></keywords>\r\n";
    t += "  <title>" + xml(titulo) + "</title>\r\n";
    t += "  <body>\r\n";
    t += "    <h1>" + xml(titulo) + "</h1>\r\n";
    // The class name sits between two converted Spanish fragments, and the whole sentence is
    // escaped once.
    t += "    <p>" +
         xml(ansi(u8"Tallyra ofrece casi toda su información a través de un único objeto público de la clase ") +
             clase +
             ansi(u8", llamado oConta en los procesos de usuario. Dicho objeto expone los siguientes miembros de "
                  u8"sólo lectura:")) +
         "</p>\r\n";
    t += "    <table>\r\n";
    t += "      <tr><th>Miembro</th><th>" + xml(ansi(u8"Descripción")) + "</th></tr>\r\n";
    // One row per property, in the sorted order from rutinasDe.
    for (const Rutina& m : rutinas.miembros)
        t += "      <tr><td>" + xml(m.nombre) + "</td><td>" + xml(m.descripcion) + "</td></tr>\r\n";
    t += "    </table>\r\n";
    t += "    <p>" + xml(ansi(u8"Dicho objeto expone los siguientes métodos:")) + "</p>\r\n";
    for (const Rutina& m : rutinas.metodos) {
        t += "    <table>\r\n";
        t += fila("Nombre", xml(m.nombre));
        t += fila(xml(ansi(u8"Descripción")), xml(m.descripcion));
        std::string params;
        // A method with no parameters shows "Ninguno" instead of a list.
        if (m.parametros.empty()) {
            params = "Ninguno";
        } else {
            params = "<ul>";
            // An empty parameter description falls back to the name, so ("nAsiento", "") becomes
            // "nAsiento: nAsiento".
            for (const auto& [n, d] : m.parametros) params += "<li>" + xml(n) + ": " + xml(d.empty() ? n : d) + "</li>";
            params += "</ul>";
        }
        // params is already escaped and contains the ul/li tags, so it goes into fila without a
        // second escape.
        t += fila(xml(ansi(u8"Parámetros")), params);
        t += fila("Valor retorno", xml(m.retorno));
        t += "    </table>\r\n";
    }
    t += "  </body>\r\n";
    t += "</topic>\r\n";
    return t;
}

}  // namespace tallyra::scripting
