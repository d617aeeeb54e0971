// The automation rules of bank movements: a rule (a BancosAuto row) says
// which movements it takes (concept codes, bank, direction, amount,
// document, references, concept texts) and what it makes of them: a
// two-line entry from two accounts and two description templates (a direct
// rule), or whatever its script's ScriptBancos answers (a script rule).
//
// Here the parts without the script engine: the rule as read from its row,
// the tests of the operators, the matcher (the import page and the rule
// wizard test movements with it alike), the merge fields of the description
// templates, the entry of a direct rule and the bank check of what a rule
// built. Amounts are compared in whole cents. No Qt.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"
#include "framework/dataset.h"
#include "services/record.h"

namespace tallyra {

class TAsientoContable;
class TContaServicios;

// Positions (1-based, as the data set counts them) of the movement row's fields.
namespace mov {
enum : int {
    ENTIDAD = 1,
    OFICINA,
    CUENTA,
    FECHAOP,
    FECHAVAL,
    CPTOCOMUN,
    CPTOPROPIO,
    ENTSAL,
    IMPORTE,
    SDOINICIAL,
    DOCUM,
    REFER1,
    REFER2,
    CONCEPTO1,
    CONCEPTO2,
    DIARIO,
    CTACONTABCO,
    AUTO,
    ESTADO,
    OBJ,
    MSGERROR,
};
}  // namespace mov

// ESTADO of a movement.
enum class EstadoMov : int {
    Leido = 0,     // just read, before the first rule search
    SinRegla = 1,  // "Sin asignación": no rule applies
    Corregir = 2,  // "Requiere corrección": the rule's result failed (MSGERROR says why)
    Correcto = 3,  // "Correcto": OBJ holds a checked entry or invoice
};

// A movement row's values, read without regard to how the data set typed them.
std::string textoMov(const DataSet::Row& m, int campo);
double numeroMov(const DataSet::Row& m, int campo);
std::int32_t fechaMov(const DataSet::Row& m, int campo);
// The amount with its sign: positive for money in ("E"), negative for money out.
double importeFirmado(const DataSet::Row& m);
// The movement as scripts receive it: a record with the 21 fields (OBJ empty).
Record registroMov(const DataSet::Row& m);

// Operators: 1 ("--") tests nothing in both families.
enum OperadorNumerico : int { kSinPrueba = 1, kMayor = 2, kMenor = 3, kIgual = 4 };
enum OperadorTexto : int { kTextoIgual = 2, kComienzaPor = 3, kContiene = 4 };

// The numeric operators (amount, document, reference 1): the movement's
// value against the rule's, compared in whole cents.
bool pruebaNumerica(int op, double movimiento, double regla);
// The text operators (reference 2, concepts): "Igual" compares exactly,
// but without the blanks and line ends after the texts; "Comienza por" and
// "Contiene" compare the texts trimmed and in upper case.
bool pruebaTexto(int op, std::string_view movimiento, std::string_view regla);
// Upper case over the whole code page (accented letters too).
std::string mayusculas(std::string_view s);

// A rule as the engine reads its row (columns found without regard to case;
// NULL reads as empty or 0).
struct ReglaBancaria {
    std::string alias, nombre;
    int tipo = 1;  // 1 direct, 2 script
    std::int64_t prioridad = 1;
    std::string cptoComun, cptoPropio, entidad, oficina, cuenta;
    int operacion = 1;  // 1 any, 2 money in, 3 money out
    int importeOp = 1;
    double importe = 0;
    int documentoOp = 1;
    double documento = 0;
    int referencia1Op = 1;
    double referencia1 = 0;
    int referencia2Op = 1;
    std::string referencia2;
    int comentario1Op = 1;
    std::string comentario1;
    int comentario2Op = 1;
    std::string comentario2;
    std::string contraDebe, contraHaber, descripDebe, descripHaber;
    std::string script;

    bool directa() const { return tipo == 1; }
    static ReglaBancaria de(const Record& r);
    // The data set's current row.
    static ReglaBancaria de(const DataSet& ds);
};

// Whether the rule takes the movement: every active test holds.
bool cumpleRegla(const ReglaBancaria& r, const DataSet::Row& movimiento);
// The rules in the order they are tried: by descending priority, equal
// priorities by alias, so that a search gives the same answer every time.
std::vector<ReglaBancaria> reglasEnOrden(std::vector<ReglaBancaria> reglas);
// The first of `reglas` (in their order) that takes the movement; -1 when none.
int primeraRegla(const std::vector<ReglaBancaria>& reglas, const DataSet::Row& movimiento);
// The rules' query (in the order above).
inline constexpr const char* kSqlReglas = "SELECT * FROM BancosAuto ORDER BY Prioridad DESC, Alias";
// The matcher over the rules' data set in its order: true with the data set
// positioned on the first rule that takes the movement; false (the position
// kept) when none does.
bool FiltroAuto(DataSet& reglas, const DataSet::Row& movimiento);

// The description template with its merge fields replaced by the movement's
// values: <CPTO_COMUN>, <CPTO_BANCO>, <ENTIDAD>, <OFICINA>, <CUENTA>,
// <DOCUMENTO>, <REFERENCIA1>, <REFERENCIA2>, <CONCEPTO1[1]> to
// <CONCEPTO1[5]> and <CONCEPTO2[1]> to <CONCEPTO2[5]>; right-trimmed once merged.
std::string BCOCOMBINA(std::string_view plantilla, const DataSet::Row& movimiento);
// Line n (1 to 5) of a concept text: its lines (at most 80 characters each)
// right-trimmed; "" past the last.
std::string lineaConcepto(std::string_view concepto, int n);

// The entry of a direct rule: the journal, the movement's operation date and
// two lines of its amount. Money in debits the bank's ledger account
// (DESCRIPDEBE) and credits CONTRAHABER (DESCRIPHABER); money out debits
// CONTRADEBE (DESCRIPDEBE) and credits the bank (DESCRIPHABER).
std::shared_ptr<TAsientoContable> asientoDirecto(TContaServicios& srv, const ReglaBancaria& r,
                                                 const DataSet::Row& movimiento, const std::string& diario,
                                                 const std::string& cuentaBanco);

// The bank check: over the object's lines on the bank's ledger account
// (an entry's, or the lines an invoice generates), debits minus credits
// must equal the movement's signed amount at the cent. True (with the
// message) when the object does NOT check.
bool ValidaApunte(const Object* objeto, double importe, const std::string& cuentaBanco, std::string& mensaje);

std::string msgSinApunteBanco();    // "No se encontró ningún apunte sobre el banco"
std::string msgImporteBanco();      // "El importe del apunte sobre el banco no coincide con el del registro a importar"

}  // namespace tallyra
