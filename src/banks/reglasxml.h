// The bank rules as an XML file, and back: one element per row under the
// root (AutomatismosBancarios for the rules), one element per column named
// as the column, each value as text: NULL as "#NULL#", memo columns with
// their control characters as C escapes, numbers with the column's width and
// decimals, dates as YYYYMMDD, logical values as "S" or "N", every value
// trimmed. The file declares iso-8859-1 and holds the program's code page.
//
// Reading is plain data: a file that declares a document type (or
// entities) is refused, and so is one whose record repeats a column (two
// scripts: the one the user would be shown and the one kept could differ).
// A record is written with GRABARREC, which takes only element names that
// are columns of the table and binds every value, so nothing from a file
// reaches SQL but as a bound value. An import writes its records in one
// transaction: the first failure leaves the table as it was.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/nulo.h"
#include "core/value.h"
#include "framework/dataset.h"

namespace tallyra {

class TContaServicios;
class TMyDataSource;

inline constexpr const char* kRaizReglas = "AutomatismosBancarios";
inline constexpr const char* kNodoRegistro = "Registro";

// C escapes of a memo text: "\\", "\r", "\n", "\t" and "\xNN" for any other
// byte below 0x20; and back (an unknown escape keeps its backslash).
std::string escapaMemo(std::string_view texto);
std::string desescapaMemo(std::string_view texto);

// Whether a column holds memo text (a text column without a width).
bool esMemo(const FieldDef& f);
// A value as the file writes it, under its column's type.
std::string textoXml(const Value& v, const FieldDef& f);

// The XML text of the data set's rows in its view order. `fecha` and `hora`
// go into the heading comment ("dd-mm-yyyy", "hh:mm:ss").
std::string escribeXml(const DataSet& ds, std::string_view raiz, std::string_view fecha, std::string_view hora);
// Writes it to a file; false with the message to show ("Error en creación de
// archivo " + path, or "Error en cierre de archivo " + path).
bool exportaXml(const DataSet& ds, std::string_view raiz, const std::string& fichero, std::string& error);

// One record of a file: its columns' names and texts, in the file's order
// ("#NULL#" values left out).
using RegistroXml = std::vector<std::pair<std::string, std::string>>;
struct LecturaXml {
    std::vector<RegistroXml> registros;
    std::string error;  // set when the file was refused
};
// Reads the records under the first element named `raiz`; refused without
// it ("Archivo XML inválido. No se encontró la etiqueta <" + raiz + ">."),
// without any record ("... <Registro>."), with a document type
// (msgXmlConDoctype) or with a record that names a column twice, whatever
// the letter case (msgXmlColumnaRepetida).
LecturaXml leeXml(std::string_view contenido, std::string_view raiz);
// A file: refused past 32 MB, or with a rule whose script passes 1 MB
// (msgScriptExcesivo).
LecturaXml leeFicheroXml(const std::string& fichero, std::string_view raiz);
// The line the check list shows for a record: its first value + " (" + its second value + ")".
std::string lineaRegistro(const RegistroXml& r);

// Writes one record into `tabla` (replacing a row of the same key): every
// name must be a field of `ds` (a data set of that table), found without
// regard to case and written with the table's spelling; each text is
// converted by its field's type (memo decoded, numbers, YYYYMMDD dates,
// "S" logical true). False when a name is no column or the database refuses.
bool GRABARREC(TMyDataSource& db, std::string_view tabla, const RegistroXml& campos, const DataSet& ds);

// The records chosen, written into BancosAuto in one transaction; false (the
// table as it was, nothing told) at the first record refused.
bool importaReglas(TContaServicios& srv, const std::vector<RegistroXml>& registros,
                   const std::vector<bool>& elegidos);

// A rule from a file runs its script by itself on every statement loaded:
// each chosen record that carries one is shown to the user with its script,
// and stays chosen only when the user accepts it. False when none is left.
bool aceptaScripts(const std::vector<RegistroXml>& registros, std::vector<bool>& elegidos);

std::string msgXmlSinRaiz(std::string_view raiz);  // "Archivo XML inválido. No se encontró la etiqueta <...>."
// "Archivo XML inválido. No se admiten declaraciones de tipo de documento ni de entidades."
std::string msgXmlConDoctype();
// "Archivo XML inválido. El registro " + n + " (" + alias + ") repite la columna <" + columna + ">."
std::string msgXmlColumnaRepetida(std::size_t registro, std::string_view alias, std::string_view columna);

}  // namespace tallyra
