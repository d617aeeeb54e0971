// Table import and export of the open company: the tables copied to files as
// XML or as fixed-width text lines, and back. An import never writes into
// the company while it reads the file: the rows go into a scratch database
// (enciphered like every file of the program, in a private folder of the
// temporary folder that is removed on every way out), are checked against
// the integrity rules of the general database (Integridad), and only when
// everything passed are merged into the company in one transaction, which
// commits only when the books' checks find nothing the merge broke (each
// breach is logged; the rules the company file keeps, closed years among
// them, refuse rows on their own). No windows here: the dialog (frmimpexp.h) shows the log and asks
// for the files.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/nulo.h"
#include "core/value.h"
#include "storage/datasource.h"

namespace tallyra {

class TContaServicios;
class TReport;
class XSQLiteDataSource;
struct ReportCompany;

enum class FormatoImpExp { Xml, Texto };
// What the merge does with a row whose key the company has already:
// "Actualizar registros existentes", "Descartar registros existentes",
// "Cancelar si registros existentes".
enum class ActualizacionImpExp { Reemplazar, Descartar, Cancelar };

// A column as the exchange sees it: C text of `len` characters, M long text
// (memo), B binary (written and read like a memo), N number of `len` digits
// and `dec` decimals, D date, L logical.
struct CampoImpExp {
    std::string nombre;
    char tipo = 'C';
    int len = 0;
    int dec = 0;
    bool nulo = true;       // the column takes NULL
    bool primaria = false;  // part of the primary key
    // Characters it takes in a fixed-width line: memos 50, dates 8, logicals 1.
    int ancho() const;
};

// The tables offered: every table of the database by upper-cased name, less
// the program's own and the ones that are derived or fixed.
std::vector<std::string> TablasImpExp(XSQLiteDataSource& ds);
// The columns of a table in their order; empty when there is no such table.
std::vector<CampoImpExp> CamposImpExp(XSQLiteDataSource& ds, std::string_view tabla);

// The integrity rules of the general database: rows {Tabla, Campo,
// ValidarCampo, ClaveForanea, ValidarClave}, of one table or (empty) of all.
Rows ReglasIntegridad(TContaServicios& srv, std::string_view tabla = {});

// C-style escaping of the bytes of a text: backslash doubled, CR, LF and TAB
// as \r, \n, \t, every other byte below 0x20 as \xHH. Decoding gives the
// bytes back; an escape it does not know stays as it is.
std::string EscapaC(std::string_view bytes);
std::string DesescapaC(std::string_view texto);

// Value <-> text in the two formats.
// XML: the value as text: NULL "#NULL#", texts escaped (blanks at their
// ends kept), numbers with the column's decimals, dates YYYYMMDD, logicals
// "S"/"N".
std::string TextoXml(const Value& v, const CampoImpExp& c);
// Fixed width: exactly ancho() characters.
std::string TextoFijo(const Value& v, const CampoImpExp& c);

// The placeholder of a memo in the fixed-width format (memos do not travel
// in it: an import leaves the company's as they are).
inline constexpr const char* kMemoNoTraspasado = "NO TRASPASADO POR SER DE LONGITUD VARIABLE";

class ImpExp {
public:
    explicit ImpExp(TContaServicios& srv);
    ~ImpExp();
    ImpExp(const ImpExp&) = delete;
    ImpExp& operator=(const ImpExp&) = delete;

    // An import or export is running; "Cancelar" was pressed.
    bool lWorking = false;
    bool lCancel = false;
    // After an import: it ended without errors.
    bool lExito = false;

    // Every log line goes here (with its CRLF) and to OnLog.
    std::string cLog;
    std::function<void(const std::string&)> OnLog;

    // Why a process did not start, and the field the focus goes to.
    struct Rechazo {
        enum class Campo { Ninguno, Fichero, Carpeta };
        std::string mensaje;
        Campo campo = Campo::Ninguno;
    };

    // Writes the tables, in the order given, into one file (`unFichero`) or
    // into one file per table named after it inside the folder `destino`.
    // Refused before anything is written: the log then tells nothing.
    std::optional<Rechazo> Exporta(const std::vector<std::string>& tablas, FormatoImpExp formato, bool unFichero,
                                   const std::string& destino);

    // Reads the file into the scratch database, checks it and merges it. A
    // refusal before the start answers the reason; otherwise the log tells
    // how it went and lExito whether it ended without errors.
    std::optional<Rechazo> Importa(const std::vector<std::string>& tablas, FormatoImpExp formato,
                                   ActualizacionImpExp actualizacion, const std::string& fichero);

    // The layout of the tables (every column with its type, width, offset in
    // the fixed-width line and integrity rule), one page per table.
    std::unique_ptr<TReport> DisenoTablas(const std::vector<std::string>& tablas,
                                          const std::optional<ReportCompany>& empresa);
    // The rule as the layout shows it ("!Empty(" as "NoVacio(", ...).
    static std::string ReglaLegible(std::string_view regla);

    // The folder the scratch database's private folder is made in: TEMP,
    // else the system's temporary folder.
    static std::string CarpetaTemporal();

private:
    class Importacion;
    // The tables given that are tables the exchange offers, in their order.
    std::vector<std::string> Elegidas(const std::vector<std::string>& tablas) const;
    void log(const std::string& linea);
    bool cancelado();

    TContaServicios& srv_;
};

}  // namespace tallyra
