// The rules of the company's banks kept apart from the widgets: the checks
// of the bank form's "Aceptar" in their order, and the steps of the
// statement import dialog once a bank, a journal and a file are chosen (the
// bank's row, its ledger balance, the reader). No Qt here.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallyra {

class DataSet;
class TContaServicios;

// What the bank form holds when "Aceptar" is pressed.
struct BancoTecleado {
    std::int64_t codigo = 0;
    std::string nombre;
    std::string codIban;    // country letters and IBAN check digits
    std::string codBanco;   // entity
    std::string codSuc;     // branch
    std::string codDC;      // control digits
    std::string codCuenta;  // account number
    std::string ctaConta;   // ledger account
};

// The answer to "Aceptar": accepted, or refused with the message to show and
// the field to focus.
struct RevisionBanco {
    enum class Campo { Codigo, Nombre, Iban, Entidad, Oficina, DC, Cuenta, CtaConta };
    bool aceptado = false;
    std::string mensaje;
    Campo campo = Campo::Codigo;
};

// The checks in the form's order, each stopping at its message: the code, a
// new bank's code already in use (`existeBanco`), the name, the IBAN parts,
// the IBAN and control digits together (CHKIBAN's message), the ledger
// account (empty, or not in the chart by `existeCuenta`).
RevisionBanco revisaBanco(const BancoTecleado& b, bool alta, const std::function<bool(std::int64_t)>& existeBanco,
                          const std::function<bool(std::string_view)>& existeCuenta);

// "Id. Ordenante para remesas" as stored: three digits with leading zeros.
std::string sufijoRemesa(std::string_view tecleado);

// The century of a statement's two-digit years: the open company's fiscal
// year's (the current year's without a company).
int sigloEmpresa();

// The import dialog's list of banks: the code with three digits, ": " and the name.
std::vector<std::string> listaBancos(TContaServicios& srv);
// The bank code at the start of a text of that list (0 when none).
std::int64_t codigoBancoDe(std::string_view texto);
// The journals offered: the user's journals of the catalogue (those that
// are not the system's), "1" when it has none.
std::vector<std::string> listaDiarios(TContaServicios& srv);

// The ledger balance of a bank: its ledger account's debit minus credit of
// the fiscal year; nothing when the chart has no account of exactly that code.
std::optional<double> saldoCuentaBanco(TContaServicios& srv, std::string_view cuenta);

// What a successful import hands back with the movements.
struct CargaBancaria {
    std::string banco;   // the bank's Nombre
    double saldo = 0;    // the ledger balance of the fiscal year
    std::string diario;
    std::string cuenta;  // the bank's ledger account
};
// The import once the dialog closed with "Aceptar": the bank's row, its
// ledger account's balance of the fiscal year, then the reader over the file
// into `movimientos`. Each failure is told and answers false; skipped
// movements are told when some were kept.
bool cargaMovimientos(TContaServicios& srv, std::int64_t codigo, const std::string& fichero, const std::string& diario,
                      DataSet& movimientos, CargaBancaria& out);

// Why the bank may not be deleted: remittances name it (a remittance whose
// bank is gone can no longer be opened); the message says how many.
std::optional<std::string> impideBorrarBanco(TContaServicios& srv, std::int64_t codigo);

// No bank is defined: the statement import has nothing to offer.
std::string msgSinBancos();
std::string msgBancoNoEncontrado();   // "Error en búsqueda de cuenta bancaria"
std::string msgCuentaNoEncontrada();  // "No se encontró la cuenta contable bancaria"
std::string tituloErrorImportacion(); // "Error en importación de apuntes bancarios"

}  // namespace tallyra
