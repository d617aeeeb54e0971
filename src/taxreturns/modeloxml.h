// The model definition file: one version of a tax-return model as XML
// (declared iso-8859-1, the text in the program's code page byte for byte).
// Root holds Estructura (Modelo, Nombre, OrigenDatos, PreCalc, PostCalc) and
// Campos, one Campo per field in page and order sequence with the columns of
// ModelosCampos from Pagina to CalcOrden; every value element carries Tipo
// "N", "C" or "L". The list page writes it, the model editor and the
// template build read it.
//
// Reading is plain data: a file that declares a document type (or
// entities) is refused, and so is one that gives a column twice in the
// structure or in a field (which one would count?); only the known column
// names are taken (anything else is skipped), so nothing from a file
// reaches SQL but as a bound value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/value.h"
#include "framework/dataset.h"

namespace tallyra {

// The sixteen columns of ModelosCampos in their order, with the XML type of
// each (the first two, Modelo and Version, are not written per field).
struct ColumnaCampo {
    const char* nombre;
    char tipo;  // 'N', 'C', 'L'
};
const std::vector<ColumnaCampo>& columnasCampo();
// The field rows' structure: the sixteen columns, then Valor and oControl.
std::vector<FieldDef> estructuraCampos();

// A field row: the sixteen column values (and the two working ones) in the
// order of estructuraCampos().
using FilaCampo = std::vector<Value>;
// Column positions in a FilaCampo (0-based).
enum ColCampo {
    cModelo, cVersion, cPagina, cOrden, cNombre, cCasilla, cTipo, cVisible, cEditable, cObligatorio,
    cImpOffset, cImpLong, cValorFijo, cValoresPosibles, cCalculo, cCalcOrden, cValor, cControl
};
// A new row with every column at its default (type 1, visible).
FilaCampo filaCampoNueva();

struct DefinicionModelo {
    std::int64_t modelo = 0;
    std::optional<double> version;         // read when the file has it
    std::optional<std::int64_t> origenDatos;
    std::string nombre;
    std::string preCalc, postCalc;
    std::vector<FilaCampo> campos;
};

// The XML text of a definition; `ahora` is the date and time of the comment
// ("dd-mm-yyyy", "hh:mm:ss").
std::string escribeModeloXml(const DefinicionModelo& def, const std::string& fecha, const std::string& hora);
// Reads a definition; nullopt (with `error` set) when the text is no model file.
std::optional<DefinicionModelo> leeModeloXml(const std::string& bytes, std::string& error);

// The file operations of the list page and the editor, with their messages:
// "Error en creación de archivo " / "Error en cierre de archivo " + file,
// and "Error de apertura del fichero " + file.
bool guardaModeloXml(const DefinicionModelo& def, const std::string& fichero, std::string& error);
std::optional<DefinicionModelo> cargaModeloXml(const std::string& fichero, std::string& error);

}  // namespace tallyra
