// The Norma 43 statement reader: the account statements Spanish banks deliver
// as text files of 80-character records (the AEB "cuaderno 43"). It reads the
// movements of one bank account that are not posted yet and hands them over
// as the 21-field movement rows the bank-movements page works on, and the
// summary of every account block of a file.
//
// Which movements are new is decided by balances: walking through the block
// of the bank's account, the running balance before each movement is compared
// with the balance of the bank's ledger account; from the first movement
// before which they agree, every movement is new, and those before it are
// taken as posted and skipped. Balances are whole cents, never doubles.
//
// Records are read line by line (CR LF, LF or CR), or as 80-byte records when
// the file has no line ends; short records are padded with blanks, blanks past
// column 80 are ignored, and a longer record refuses the file (a damaged
// record is never shifted into the next fields). Texts end as Windows-1252,
// as the program's are: a file that is valid UTF-8 is converted, and one in
// code page 850 (most banks' own) is told from a 1252 one by its bytes.
//
// The bank's figures are checked before anything is read: each block of the
// account must open with the previous block's closing balance and add up to
// its "33" record; a file that fails refuses, naming the line. A "88" whose
// record count is wrong is only warned about.
//
// Core code: no Qt. The century of the two-digit years and the ledger
// balance are plain arguments; the page and the script functions take them
// from the open company.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"
#include "framework/dataset.h"

namespace tallyra {

// The records of a statement file, each exactly 80 characters; `error` tells
// why the file was refused (then there are no records).
struct RegistrosN43 {
    std::vector<std::string> registros;
    std::string error;
};
// From the file's bytes.
RegistrosN43 registrosN43(std::string_view contenido);
// The largest statement file read (64 MB: some 800,000 records).
inline constexpr std::uintmax_t kMaxN43Bytes = std::uintmax_t{64} * 1024 * 1024;
// From a file (a path in program text); a file that cannot be read, or one
// larger than kMaxN43Bytes, is refused with a message naming it.
RegistrosN43 leeRegistrosN43(const std::string& fichero);

// A 14-digit amount with 2 implied decimals: the first 12 digits, a decimal
// point and the last 2, read as xBase Val reads a number.
double BCOTODECIMAL(std::string_view texto);
// The same as whole cents.
std::int64_t bcoCentimos(std::string_view texto);
// YYMMDD completed with the century (20 for the years 2000 to 2099); the
// empty date when it is not a date.
std::int32_t BCOTODATE(std::string_view yymmdd, int siglo);
// The century of a fiscal year (its first two digits): 2013 gives 20.
int sigloDe(int periodo);

// The movement row, in this order: ENTIDAD, OFICINA, CUENTA, FECHAOP,
// FECHAVAL, CPTOCOMUN, CPTOPROPIO, ENTSAL, IMPORTE, SDOINICIAL, DOCUM,
// REFER1, REFER2, CONCEPTO1, CONCEPTO2, DIARIO, CTACONTABCO, AUTO, ESTADO,
// OBJ, MSGERROR.
std::vector<FieldDef> estructuraMovimientos();
// The summary row of an account block: ENTIDAD, OFICINA, CUENTA, FECHAINI,
// FECHAFIN, SDOINICIAL of its "11" record, then NUMDEBE, TOTDEBE, NUMHABER,
// TOTHABER, SDOFINAL of its "33" record.
std::vector<FieldDef> estructuraResumen();

// What reading the bank's movements needs.
struct PeticionN43 {
    std::string fichero;
    std::string cuenta;       // the bank's account number (CODCUENTA)
    double saldo = 0;         // the ledger balance (rounded to cents here)
    std::string diario;       // the journal chosen
    std::string ctaConta;     // the bank's ledger account
    int siglo = 20;
};

// How reading went: the movements kept are the rows of the data set.
struct ResultadoN43 {
    long conservados = 0;
    long saltados = 0;         // skipped as already posted
    std::string error;         // set when nothing was kept
    std::string aviso;         // what the user should know of a file still read
};

// Fills `movimientos` (given the movement structure, its previous rows gone)
// with the movements of the bank's account not posted yet; a concept's
// lines ("23" records) are joined by CR LF, with none after the last.
ResultadoN43 leeMovimientosN43(const PeticionN43& p, DataSet& movimientos);
// The same over records already read.
ResultadoN43 movimientosN43(const std::vector<std::string>& registros, const PeticionN43& p, DataSet& movimientos);

// Fills `resumen` (given the summary structure) with one row per "33" record,
// joined to the latest "11" record before it; answers the refusal text, "" when read.
std::string leeResumenN43(const std::string& fichero, int siglo, DataSet& resumen);
void resumenN43(const std::vector<std::string>& registros, int siglo, DataSet& resumen);

// The reader as the program's function LOADFILE: the movements into
// `movimientos`; movements kept after some were skipped are told in an
// information box ("Se saltaron ..."); none kept answers false with the
// reason in `error`.
bool LOADFILE(const PeticionN43& p, DataSet& movimientos, std::string& error);
// As scripts call it: the movement rows as an array of 21-element rows;
// when there are none, `cuenta` receives the reason. LOADFILEINFO answers
// the summary rows.
Value LOADFILE(const std::string& fichero, std::string& cuenta, double saldo, const std::string& diario,
               const std::string& ctaConta, int siglo);
Value LOADFILEINFO(const std::string& fichero, int siglo);

// The texts of the reader.
std::string msgSinApuntes();         // "No se encontro ningún apunte de la cuenta bancaria"
std::string msgSinSaldoParcial();    // "Ningún saldo parcial del fichero coincide con el actual saldo del banco"
std::string msgSaltados(long n);     // "Se saltaron " + n + " movimientos del fichero por ya estar traspasados"
std::string tituloSaltados();        // "Importación de registros bancarios"

}  // namespace tallyra
