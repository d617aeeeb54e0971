// Import of the books kept with Conta Plus: the company list of its root
// folder, the ledger of sub-accounts (SubCta) and the journal (Diario) of one
// company, read from their dBase tables; the checks of both before anything
// is written; the accounts created in one transaction; each journal entry
// saved as a plain entry through the entry object or, when it is recognised
// as an invoice, as an invoice that generates its own entry through the
// invoice object, with its third party found or created. No windows here:
// the wizard (frmcontaplus.h) shows the steps, the grids and the logs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/datasource.h"

namespace tallyra {

class Progress;
class TContaServicios;

// The account of this program for a Conta Plus code: its first four
// characters followed by the number of the rest, zero-padded to six digits.
// A rest of more than six digits keeps them all (the ledger check refuses the
// code, which no longer has ten characters).
std::string TRANSFORMCUENTA(std::string_view cuenta);

// A company of the Conta Plus installation.
struct EmpresaContaPlus {
    std::string cod;        // trimmed
    std::string nombre;     // trimmed
    std::string ejercicio;  // the year as text
    // As the list shows it: Cod + ": " + Nombre + " (" + Ejercicio + ")".
    std::string texto() const { return cod + ": " + nombre + " (" + ejercicio + ")"; }
};

// A sub-account of SubCta.
struct CuentaCPlus {
    std::string cod, titulo, nif, domicilio, poblacion, provincia, codpostal;  // trimmed
};

// A record of Diario with the two working values of the invoice recognition.
struct RegistroCPlus {
    long registro = 0;  // record number in Diario.Dbf
    std::int64_t asien = 0;
    std::int32_t fecha = 0;  // day number
    std::string subcta;      // trimmed
    std::string concepto;    // trimmed
    double debe = 0, haber = 0;  // EURODEBE, EUROHABER
    std::int64_t factura = 0;
    std::string serie, documento;  // trimmed
    double iva = 0, recequiv = 0, baseeuro = 0;
    // ' ' none, 'F' VAT quota, 'R' surcharge, 'B' base, 'C' charge/credit.
    char estado = ' ';
    double aux = 0;  // a quota's surcharge
    double importe() const { return debe + haber; }
    bool esDebe() const { return debe != 0; }
};

// A row of a VAT mapping grid: rate and surcharge of Conta Plus and the VAT
// type of this program (0: "Sin asignar").
struct MapeoIva {
    double iva = 0;
    double rec = 0;
    std::int64_t tipo = 0;
};

class ImportacionContaPlus;

// One journal entry being imported.
class TCPlusAsiento {
public:
    TCPlusAsiento(ImportacionContaPlus& imp, std::vector<RegistroCPlus> registros);

    std::vector<RegistroCPlus> aRecords;
    std::vector<std::size_t> aBases, aCuotas, aContra;  // indexes into aRecords
    std::string cFacTipo;  // "S" received, "R" issued
    std::int64_t nAsiento = 0;
    std::int64_t nFactura = 0;
    double nTotalFac = 0;
    std::int32_t dFecha = 0;
    std::string cDiario = "1";
    std::string cError;

    // Recognises the invoice: true when the entry has VAT quotas (cError
    // then tells why it cannot become an invoice, if it cannot).
    bool GetFactData();
    // Saves the entry, or its invoice; false (cError says why) when it
    // failed. With lTrans false every write joins the caller's transaction.
    bool Importa(bool lTrans = true);
    // The VAT type of a quota (its accounts created when missing); 0 with
    // cError set when no mapping gives one.
    std::int64_t GetCodIva(const RegistroCPlus& cuota);
    // The third party of the charge/credit account, found or created; 0 when
    // it could not be created.
    std::int64_t GetSujeto(const std::string& cuenta);

private:
    bool importaAsiento();
    bool importaFactura();
    ImportacionContaPlus& imp_;
    bool lTrans_ = true;
};

class ImportacionContaPlus {
public:
    explicit ImportacionContaPlus(TContaServicios& srv);
    TContaServicios& Servicios() const { return srv_; }

    // Page 1: the root folder and its companies ------------------------------
    std::string cCarpeta;
    std::vector<EmpresaContaPlus> aEmpresas;
    // Reads the companies of cCarpeta; "" or the message to show.
    std::string LeeEmpresas();
    // Chooses a company (index into aEmpresas, -1 none) and reads its ledger
    // and journal; "" or the message to show. Every field read must be in
    // its table with its kind (a date declared as text would read as empty):
    // the message names each one that is not.
    std::string AbreEmpresa(int indice);

    // Page 2: the ledger -------------------------------------------------------
    std::vector<CuentaCPlus> aSubCta;  // in the order of their code
    // 0 not checked, 1 passed, minus the number of failures.
    int nCheckMayor = 0;
    std::string cInformeMayor;
    int CompruebaMayor(Progress* barra = nullptr);
    const CuentaCPlus* Cuenta(std::string_view cod) const;

    // Page 3: the journal and the VAT mappings ------------------------------------
    std::vector<RegistroCPlus> aDiario;  // in the order of their entry number
    Rows aIvaSopDef, aIvaRepDef;         // the company's VAT types (ArrayTiposIva)
    std::vector<MapeoIva> aIvaSopTab, aIvaRepTab;
    // "code: name (rate%, surcharge%)" of a VAT type row.
    static std::string TextoTipoIva(const Row& tipo);
    // The type of a rate and surcharge for a kind ("S" or "R"); 0 when none.
    std::int64_t TipoMapeado(const std::string& clase, double iva, double rec) const;
    const Row* TipoIva(const std::string& clase, std::int64_t codigo) const;
    int nCheckDiario = 0;
    std::string cInformeDiario;
    // Besides the checks of each entry, refuses before anything is written
    // what the import would fail on: a mapping row whose VAT type has another
    // rate or surcharge (or does not exist), a record with both a debit and
    // a credit, an invoice that cannot be recognised or whose quotas' bases
    // (BASEEURO) do not add up to its bases.
    int CompruebaDiario(Progress* barra = nullptr);
    // The journal grouped into entries (consecutive records of one number).
    std::vector<std::vector<RegistroCPlus>> Asientos() const;

    // Page 4: the import -------------------------------------------------------------
    std::string cDiario = "1";
    bool lBorrar = false;
    bool lWorking = false;
    std::string cInforme;
    std::function<void()> OnInforme;  // the import's report has grown
    // All or nothing, in one transaction (the deletion asked for first
    // included): answers whether everything was imported; after any failure
    // the company is left as it was and the report tells every entry that
    // failed. What the saves would show in boxes goes to the report. The end
    // message is shown here.
    bool Importa(Progress* barra = nullptr);
    void Informa(const std::string& texto);

private:
    TContaServicios& srv_;
};

}  // namespace tallyra
