// The rules of the small catalogues of a company, kept apart from their pages
// and dialogs: VAT and IGIC types, journals, standard descriptions, entry
// labels and payment methods. What a code must be, what may be edited or
// deleted, the VAT type dialog's enabled controls, and the renaming of a
// label in use. Reads and writes go through the data services.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallyra {

class DataSet;
class TContaServicios;
class Value;

// A logical column as read: a logical value, or a number other than 0.
bool esVerdad(const Value& v);

// Whether a row of the page's data set holds `valor` in `campo`, compared as
// values (never through a search expression built from the typed text).
bool hayFilaCon(const DataSet& filas, std::string_view campo, const Value& valor);

// VAT and IGIC types ---------------------------------------------------------------

// Leaving the code field of a new type: why the code cannot be used.
std::optional<std::string> revisaCodigoTipoIva(TContaServicios& srv, double codigo);

// The accounts of a type as typed. A deductible type needs an existing VAT
// account and an existing surcharge account (even with a surcharge of 0);
// a self-charged one also its self-charged account. Non-deductible types
// need none.
struct CuentasTipoIva {
    bool deducible = true;
    bool autoRep = false;
    std::string cuentaIva;
    std::string cuentaRec;
    std::string cuentaIvaAuto;
};
struct RechazoTipoIva {
    enum class Campo { CuentaIva, CuentaRec, CuentaIvaAuto };
    std::string mensaje;  // "Cuenta contable inválida"
    Campo campo = Campo::CuentaIva;
};
std::optional<RechazoTipoIva> revisaCuentasTipoIva(TContaServicios& srv, const CuentasTipoIva& c);

// The dialog's controls for a type (1 input, 2 output), its flags and its
// tax-agency key. Input: "Autorepercutido:" only while deductible (and
// cleared otherwise), its account while self-charged, no online rates.
// Output: never self-charged, its account emptied; the online rates only
// for key 5 (sales priced by the customer's country).
struct EstadoTipoIva {
    bool autoRepActivo = false;
    bool autoRep = false;           // the flag as it must stand
    bool cuentaAutoActiva = false;  // the self-charged account and its "..."
    bool vaciaCuentaAuto = false;
    bool onLineActivo = false;
};
EstadoTipoIva estadoTipoIva(int tipo, bool deducible, bool autoRep, int claveHacienda);
inline constexpr int kClaveHaciendaOnLine = 5;

// The tax-agency keys of a kind ("S" input, "R" output) as the data
// services list them ("0: name"), and the first character of each, which
// is what the dialog's list offers.
std::vector<std::string> clavesHacienda(TContaServicios& srv, int tipo);
std::vector<std::string> primerosCaracteres(const std::vector<std::string>& claves);
// The "..." box's title and text: the keys of the kind, one per line.
std::string tituloClavesHacienda(int tipo);
std::string textoClavesHacienda(const std::vector<std::string>& claves);

// Why the type cannot be deleted, as the rule of the company file decides
// (invoices or cash-basis payments use it): "Existen facturas utilizando ese
// tipo de iva, imposible borrarlo." when invoices use it, else the rule's
// sentence.
std::optional<std::string> impideBorrarTipoIva(TContaServicios& srv, std::int64_t codigo);

// What an invoice or a cash-basis payment reads from its VAT type: the
// reports and the returns take these from the type, not from the invoice.
struct CifrasTipoIva {
    int tipo = 1;  // 1 input, 2 output
    double iva = 0, recargo = 0;
    bool deducible = true, autoRep = false, esIgic = false;
    std::optional<int> claveHacienda;  // none: as stored
};
// Why the type's figures may not become `nuevas`, in the words of the rule of
// the company file that keeps them (an invoice or a cash-basis payment uses
// the type, and changing them would restate periods already declared; its
// name, accounts, the 347/340 flags and "En desuso" stay free). The message
// suggests a new type and this one "En desuso". Nothing for an unused or
// unknown type, or unchanged figures.
std::optional<std::string> impideCambiarTipoIva(TContaServicios& srv, std::int64_t codigo, const CifrasTipoIva& nuevas);

// The warning put before the question of deleting an item that the
// company's settings or third parties propose (the `usos` of the data
// services' propuestas...); "" for none.
std::string avisoPropuestas(const std::vector<std::string>& usos);

// Journals and standard descriptions ------------------------------------------------

// "Aceptar" of a journal: the code must be given and, when adding, new
// among the page's rows. The message, or nothing.
std::optional<std::string> revisaCodigoDiario(const std::string& codigo, bool alta, const DataSet& filas);
// A system journal is neither edited nor deleted.
std::optional<std::string> impideEditarDiario(bool sistema);
std::optional<std::string> impideBorrarDiario(bool sistema);
// The warning put before the question of deleting a journal that entries
// use: they cannot be saved again until it exists ("" for none).
std::string avisoDiarioUsado(std::string_view codigo, std::int64_t asientos);

// A description code as stored: two digits, zero-filled ("7" is "07");
// a code that is not a number stays as typed.
std::string codigoConcepto(std::string_view tecleado);
// "Aceptar" of a description: a code worth 0 is invalid; when adding it
// must be new among the page's rows (compared zero-filled).
std::optional<std::string> revisaCodigoConcepto(const std::string& codigo, bool alta, const DataSet& filas);

// Entry labels -------------------------------------------------------------------

// "Dicha etiqueta ya ha sido usada en algún apunte, imposible de borrar."
// for a label the rule of the company file keeps (an entry carries it).
std::optional<std::string> impideBorrarEtiqueta(TContaServicios& srv, std::string_view nombre);

// "Ya existe una etiqueta con ese nombre" for a name another label has
// (compared exactly, as the table's key does); `propio` is the name of the
// label being edited, "" for a new one.
std::optional<std::string> revisaNombreEtiqueta(TContaServicios& srv, std::string_view nombre, std::string_view propio);

// The label dialog's save, inside the save's transaction, after the row was
// written: a label in use whose name changed is renamed in every entry once
// the user says yes (joining the transaction). False when the user says no
// or the rename fails: the caller rolls the save back.
bool renombraEtiqueta(TContaServicios& srv, std::string_view anterior, std::string_view nueva, bool usada);

// Payment methods ----------------------------------------------------------------

// "Ya existe una forma de pago con ese código" for the code of a method the
// company has.
std::optional<std::string> revisaCodigoFormaDePago(TContaServicios& srv, std::int64_t fpago);

// "Existen facturas utilizando esa forma de pago, imposible borrarla." for a
// method used by an invoice; a method that journal lines (the portfolio's
// bills) or cash-basis payments use is kept too, the message saying how
// many. The rule of the company file decides; third parties that propose
// it do not keep it.
std::optional<std::string> impideBorrarFormaDePago(TContaServicios& srv, std::int64_t fpago);

}  // namespace tallyra
