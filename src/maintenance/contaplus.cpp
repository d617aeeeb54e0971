/*
 * Imports another program's company, held as DBF tables, into the open company. LeeEmpresas lists
 * the companies found in Emp/empresa.dbf under cCarpeta. AbreEmpresa loads one company's SubCta
 * and Diario into aSubCta and aDiario. CompruebaMayor and CompruebaDiario check that data and set
 * nCheckMayor and nCheckDiario, and Importa then writes the accounts and the entries inside a
 * single transaction. Asientos groups journal rows by ASIEN, and each group becomes a
 * TCPlusAsiento. Its GetFactData decides whether the group is an invoice or a plain entry. VAT
 * rates reach the company's VAT types through the mapping rows aIvaSopTab and aIvaRepTab.
 */
#include "maintenance/contaplus.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>

#include "core/date.h"
#include "core/error.h"
#include "core/interaction.h"
#include "core/picture.h"
#include "core/round.h"
#include "core/text.h"
#include "entries/tasientocontable.h"
#include "framework/dbfdataset.h"
#include "invoices/tfacturacontable.h"
#include "services/contaservicios.h"
#include "services/record.h"

namespace tallyra {

namespace fs = std::filesystem;

namespace {

const std::string kCrLf = "\r\n";

// Only spaces are stripped, not tabs; a text that is all blanks gives an empty string.
std::string trim(std::string_view s) {
    std::size_t a = s.find_first_not_of(' ');
    if (a == std::string_view::npos) return {};
    std::size_t b = s.find_last_not_of(' ');
    return std::string(s.substr(a, b - a + 1));
}

// Number fields are rendered through asInteger, so any fraction is dropped; fields of any other
// kind give an empty string.
std::string texto(const TDbfDataSet& t, const char* campo) {
    Value v = t.FieldGet(campo);
    if (v.isText()) return trim(v.asText());
    if (v.isNumber()) return std::to_string(v.asInteger());
    return {};
}
double numero(const TDbfDataSet& t, const char* campo) { return t.FieldGet(campo).asNumber(); }

// A rate as the messages and lists show it ("@E 99.99").
std::string tasa(double n) { return transform(Value::number(n), "@E 99.99", PictureSettings{}); }
// An amount of the check's messages ("@E 99,999,999.99", no leading blanks).
std::string importe(double n) { return trim(transform(Value::number(n), "@E 99,999,999.99", PictureSettings{})); }

// Exactly ten characters, each an ASCII digit; this is the shape every transformed account must
// have.
bool diezDigitos(const std::string& c) {
    return c.size() == 10 && std::all_of(c.begin(), c.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// The messages of the data services go to the import's report, not to boxes.
class SinMensajes {
public:
    // The three flags are saved, then switched off for the object's lifetime. The destructor
    // restores them, so every early return of Importa gets its boxes back.
    explicit SinMensajes(TContaServicios& s)
        : s_(s), errores_(s.lShowErrors), avisos_(s.lShowWarnings), info_(s.lShowInfo) {
        s.lShowErrors = s.lShowWarnings = s.lShowInfo = false;
    }
    ~SinMensajes() {
        s_.lShowErrors = errores_;
        s_.lShowWarnings = avisos_;
        s_.lShowInfo = info_;
    }
    SinMensajes(const SinMensajes&) = delete;
    SinMensajes& operator=(const SinMensajes&) = delete;

private:
    TContaServicios& s_;
    bool errores_, avisos_, info_;
};

// The fields the import reads, with their kind: C text, N number, D date.
struct CampoLeido {
    const char* nombre;
    char tipo;
};
// Both lists are checked by camposMalos in AbreEmpresa before any row is read, so a table with
// missing or mistyped fields is reported at once, field by field.
const CampoLeido kCamposSubCta[] = {{"COD", 'C'},       {"TITULO", 'C'},    {"NIF", 'C'},      {"DOMICILIO", 'C'},
                                    {"POBLACION", 'C'}, {"PROVINCIA", 'C'}, {"CODPOSTAL", 'C'}};
const CampoLeido kCamposDiario[] = {{"ASIEN", 'N'},    {"FECHA", 'D'},    {"SUBCTA", 'C'},    {"CONCEPTO", 'C'},
                                    {"EURODEBE", 'N'}, {"EUROHABER", 'N'}, {"FACTURA", 'N'},  {"SERIE", 'C'},
                                    {"DOCUMENTO", 'C'}, {"IVA", 'N'},      {"RECEQUIV", 'N'}, {"BASEEURO", 'N'}};

// An unknown type letter is shown as the letter itself.
std::string nombreTipo(char tipo) {
    switch (tipo) {
        case 'C': return ansi(u8"C (carácter)");
        case 'N': return ansi(u8"N (numérico)");
        case 'F': return ansi(u8"F (numérico)");
        case 'D': return "D (fecha)";
        case 'L': return ansi(u8"L (lógico)");
        default: return std::string(1, tipo);
    }
}

// One line per field the table lacks or has of another kind (a float field
// is a number too).
template <std::size_t N>
std::string camposMalos(const TDbfDataSet& t, const std::string& tabla, const CampoLeido (&leidos)[N]) {
    std::string out;
    for (const CampoLeido& c : leidos) {
        // FieldPos counts from 1 and answers 0 for a missing field, which is why the field list
        // below is indexed with pos - 1.
        const int pos = t.FieldPos(c.nombre);
        if (pos == 0) {
            out += "Falta el campo " + std::string(c.nombre) + " en " + tabla + kCrLf;
            continue;
        }
        const char tipo = t.Campos()[static_cast<std::size_t>(pos - 1)].tipo;
        if (tipo == c.tipo || (c.tipo == 'N' && tipo == 'F')) continue;
        out += "El campo " + std::string(c.nombre) + " de " + tabla + " es de tipo " + nombreTipo(tipo) +
               " y debe ser de tipo " + nombreTipo(c.tipo) + kCrLf;
    }
    return out;
}

}  // namespace

// The first four characters are kept, then the leading digits of the rest with their leading zeros
// removed, padded back to six. For example, "4300001" gives "4300" plus "000001", which is
// "4300000001". A short code such as "43" gives "43000000", and a rest of more than six digits is
// kept whole. Neither result has ten digits, so CompruebaMayor reports both.
std::string TRANSFORMCUENTA(std::string_view cuenta) {
    const std::string c = trim(cuenta);
    const std::string cabeza = c.substr(0, std::min<std::size_t>(4, c.size()));
    // Val of the rest: its leading digits (after blanks), 0 when none.
    std::string resto = c.size() > 4 ? c.substr(4) : std::string();
    std::size_t a = resto.find_first_not_of(' ');
    std::string digitos;
    for (std::size_t i = a == std::string::npos ? resto.size() : a; i < resto.size(); ++i) {
        if (resto[i] < '0' || resto[i] > '9') break;
        digitos += resto[i];
    }
    std::size_t z = digitos.find_first_not_of('0');
    // A rest of only zeros, or with no digits at all, becomes empty here, and the padding turns it
    // into "000000".
    digitos = z == std::string::npos ? std::string() : digitos.substr(z);
    if (digitos.size() < 6) digitos.insert(0, 6 - digitos.size(), '0');
    return cabeza + digitos;
}

// TCPlusAsiento ---------------------------------------------------------------------------------

TCPlusAsiento::TCPlusAsiento(ImportacionContaPlus& imp, std::vector<RegistroCPlus> registros)
    : aRecords(std::move(registros)), imp_(imp) {
    // The entry's number and date come from its first row; an empty group keeps the members'
    // defaults.
    if (!aRecords.empty()) {
        nAsiento = aRecords.front().asien;
        dFecha = aRecords.front().fecha;
    }
}

// Classifies every row by estado: ' ' unclassified, 'F' quota, 'R' surcharge, 'B' base, 'C' charge
// or credit. aux holds the surcharge amount matched to a quota. The answer is false when there is
// no quota (a plain entry), and true otherwise, with cError listing the reasons the invoice would
// be refused. Everything is reset first, so CompruebaDiario and Importa can each call it on the
// same rows and get the same result.
bool TCPlusAsiento::GetFactData() {
    aBases.clear();
    aCuotas.clear();
    aContra.clear();
    cFacTipo.clear();
    nFactura = 0;
    nTotalFac = 0;
    cError.clear();
    for (RegistroCPlus& r : aRecords) {
        r.estado = ' ';
        r.aux = 0;
    }
    const std::string numero = std::to_string(nAsiento);
    const std::string noTraspasable = ". Factura no traspasable." + kCrLf;

    // 1. Quotas: the records with an invoice number; the surcharge of one is
    // the next record whose amount is rate x base / 100 at the cent.
    for (std::size_t i = 0; i < aRecords.size(); ++i) {
        RegistroCPlus& r = aRecords[i];
        // Rows already taken as a surcharge are skipped, and so are rows without an invoice
        // number.
        if (r.estado == 'R' || r.factura == 0) continue;
        // A second, different invoice number ends the scan; the entry is then refused as an
        // invoice.
        if (nFactura != 0 && r.factura != nFactura) {
            cError += ansi(u8"Más de un número de factura en un mismo asiento. Asiento ") + numero + noTraspasable;
            break;
        }
        if (nFactura == 0) {
            nFactura = r.factura;
            // The first quota sets the invoice's kind: "S" when its esDebe() holds, otherwise "R".
            cFacTipo = r.esDebe() ? "S" : "R";
        }
        r.estado = 'F';
        aCuotas.push_back(i);
        if (r.recequiv != 0) {
            // The surcharge is expected at recequiv × baseeuro / 100, rounded to the cent: 5.2 on
            // a base of 1000 gives 52.00, or 5200 cents. The first later unclassified row of that
            // amount is taken, provided its invoice number is 0 or the quota's own.
            const std::int64_t esperado = toCents(Round(r.recequiv * r.baseeuro / 100, 2));
            for (std::size_t j = i + 1; j < aRecords.size(); ++j) {
                RegistroCPlus& s = aRecords[j];
                if (s.estado != ' ' || (s.factura != 0 && s.factura != r.factura)) continue;
                if (toCents(s.importe()) != esperado) continue;
                s.estado = 'R';
                r.aux = s.importe();
                break;
            }
        }
    }
    // 2. No quota: no invoice.
    if (aCuotas.empty()) return false;
    // With several invoice numbers the answer is still true, so the entry is refused as an invoice
    // and not imported as a plain entry.
    if (!cError.empty()) {
        cError += kCrLf;
        return true;
    }
    const bool recibida = cFacTipo == "S";

    // 3. Bases: accounts of groups 6, 7 and 2.
    for (std::size_t i = 0; i < aRecords.size(); ++i) {
        RegistroCPlus& r = aRecords[i];
        if (r.estado != ' ' || r.factura != 0 || r.subcta.empty()) continue;
        char g = r.subcta.front();
        // The group is taken from the account's first character.
        if (g == '6' || g == '7' || g == '2') {
            r.estado = 'B';
            aBases.push_back(i);
        }
    }
    if (aBases.empty()) cError += "Ninguna base encontada en asiento " + numero + noTraspasable;

    // 4. The charge/credit side: one account.
    for (std::size_t i = 0; i < aRecords.size(); ++i) {
        RegistroCPlus& r = aRecords[i];
        if (r.estado != ' ' || r.factura != 0) continue;
        // In a received invoice the charge/credit side is the credit (haber) side; in an issued
        // one it is the debit side. Rows with nothing on that side stay unclassified, and step 5
        // reports them.
        if (recibida ? r.haber == 0 : r.debe == 0) continue;
        // The first charge/credit row fixes the account. A later row on another account is
        // reported and stays unclassified, so step 5 reports it as well.
        if (!aContra.empty() && r.subcta != aRecords[aContra.front()].subcta) {
            cError += "Distintas cuentas de cargo/abono en el mismo apunte en asiento " + numero + noTraspasable;
            continue;
        }
        r.estado = 'C';
        aContra.push_back(i);
    }
    if (aContra.empty()) cError += "Ninguna cuenta de cargo/abono encontada en asiento " + numero + noTraspasable;

    // 5. Nothing else may be left.
    if (std::any_of(aRecords.begin(), aRecords.end(), [](const RegistroCPlus& r) { return r.estado == ' '; }))
        cError += "Existen movimientos adicionales que no corresponden con la factura en asiento " + numero +
                  noTraspasable;

    // The invoice holds up to three posting accounts and three VAT lines:
    // bases of one account are one posting amount; more are refused.
    std::set<std::string> cuentasBase;
    for (std::size_t i : aBases) cuentasBase.insert(aRecords[i].subcta);
    // importaFactura has three posting fields and three VAT lines. Bases are counted by distinct
    // account, because bases on one account are summed into one posting amount.
    if (cuentasBase.size() > 3 || aCuotas.size() > 3)
        cError += ansi(u8"Más de tres bases o cuotas en asiento ") + numero + noTraspasable;

    // 6. Bases + quotas (and their surcharges) against the charge/credit side.
    std::int64_t total = 0, contra = 0;
    // Sums are kept in cents so that comparing them is exact. For example, a base of 1000.00 and a
    // quota of 210.00 on the debit side give 121000 cents, which matches a 1210.00 credit. A
    // quota's surcharge enters through its aux.
    auto lado = [recibida](const RegistroCPlus& r) { return recibida ? r.debe : r.haber; };
    for (std::size_t i : aBases) total += toCents(lado(aRecords[i]));
    for (std::size_t i : aCuotas) total += toCents(lado(aRecords[i])) + toCents(aRecords[i].aux);
    for (std::size_t i : aContra) contra += toCents(recibida ? aRecords[i].haber : aRecords[i].debe);
    nTotalFac = fromCents(total);
    if (total != contra)
        cError += "No coinciden las sumas de Bases+Cuotas = Cargo/Abono en asiento " + numero + noTraspasable;

    // 7.
    if (!cError.empty()) cError += kCrLf;
    return true;
}

bool TCPlusAsiento::Importa(bool lTrans) {
    lTrans_ = lTrans;
    cError.clear();
    // No quota means a plain entry. An invoice with reasons in cError is refused without writing
    // anything; only a clean invoice is written.
    if (!GetFactData()) return importaAsiento();
    if (!cError.empty()) return false;
    return importaFactura();
}

bool TCPlusAsiento::importaAsiento() {
    TContaServicios& srv = imp_.Servicios();
    auto a = srv.NuevoAsiento();
    a->cDiario = cDiario;
    // Warnings from the entry object go to the import's report, prefixed with the entry's number.
    a->OnAviso = [this](const std::string& aviso) {
        imp_.Informa("Asiento " + std::to_string(nAsiento) + ": " + aviso + kCrLf);
    };
    a->dFecha = dFecha;
    for (const RegistroCPlus& r : aRecords) {
        // A line of nothing carries nothing, and the entry would be refused for it.
        if (toCents(r.debe) == 0 && toCents(r.haber) == 0) continue;
        // A row with amounts on both sides is written as a debit; CompruebaDiario reports such
        // rows beforehand.
        const bool debe = r.debe != 0;
        a->AddLinea({TRANSFORMCUENTA(r.subcta), r.concepto, debe ? "D" : "H", Round(debe ? r.debe : r.haber, 2)});
    }
    // An entry of nothing but zeros carries nothing: it is told, and takes
    // no number (the imported entries stay numbered without a gap).
    if (a->NumLineas() == 0) {
        imp_.Informa("Asiento " + std::to_string(nAsiento) +
                     ansi(u8" no traspasado por ser todos sus importes cero: no se le asigna número.") + kCrLf);
        return true;
    }
    // lTrans_ is the flag handed to Importa. The importer's own run passes false, and its
    // surrounding transaction and savepoints decide what stays.
    if (a->GrabaAsiento(lTrans_)) return true;
    cError = ansi(u8"Error en grabación de asiento ") + std::to_string(nAsiento) + " :" + a->cError + kCrLf;
    return false;
}

// The quota's rate and surcharge are mapped to the company's VAT code, and that code must exist
// among the company's types. Otherwise the answer is 0 and cError holds the reason, which makes
// importaFactura stop.
std::int64_t TCPlusAsiento::GetCodIva(const RegistroCPlus& cuota) {
    const std::string clase = cuota.esDebe() ? "S" : "R";
    const std::int64_t codigo = imp_.TipoMapeado(clase, cuota.iva, cuota.recequiv);
    const Row* tipo = codigo ? imp_.TipoIva(clase, codigo) : nullptr;
    if (!tipo) {
        cError = ansi(u8"Error en búsqueda de código de IVA en asiento ") + std::to_string(nAsiento);
        return 0;
    }
    TContaServicios& srv = imp_.Servicios();
    const bool soportado = clase == "S";
    // The type's accounts: VAT (position 5) and surcharge (6).
    for (std::size_t i : {std::size_t{4}, std::size_t{5}}) {
        const std::string cuenta = i < tipo->size() ? trim((*tipo)[i].asText()) : std::string();
        if (cuenta.empty() || srv.ExisteCuenta(cuenta)) continue;
        srv.NuevaCuenta(cuenta, soportado ? "Iva Soportado" : "Iva Repercutido", soportado ? "D" : "H", lTrans_);
    }
    return codigo;
}

std::int64_t TCPlusAsiento::GetSujeto(const std::string& cuenta) {
    TContaServicios& srv = imp_.Servicios();
    const std::string transformada = TRANSFORMCUENTA(cuenta);
    const CuentaCPlus* c = imp_.Cuenta(cuenta);
    const std::string nif = c ? c->nif : std::string();
    Record t;
    // The party is looked up by tax id first, then by the transformed account, and created only
    // when neither lookup answers.
    if (!nif.empty()) t = srv.GetTerceroInfoPorCIF(nif);
    if (t.empty()) t = srv.GetTerceroInfoPorCuenta(transformada);
    if (!t.empty()) return t.integer("Codigo");

    Record nuevo;
    // A false from either NuevoTercero call gives 0, which importaFactura reports as a party that
    // could not be added.
    if (!srv.NuevoTercero(nuevo)) return 0;
    const std::string nombre = c ? c->titulo : std::string();
    const RegistroCPlus* cuota = aCuotas.empty() ? nullptr : &aRecords[aCuotas.front()];
    nuevo.FieldPut("Codigo", Value::integer(0));
    nuevo.FieldPut("Nombre", Value::text(nombre));
    nuevo.FieldPut("CifTipo", Value::integer(1));
    std::string cif = upperAscii(nif);
    // Without a tax id the Cif becomes "#" plus at most 19 upper-cased characters of the name,
    // leaving out spaces, dots and commas. For example, "Bar Sol, S.L." gives "#BARSOLSL", and an
    // empty name gives "#".
    if (cif.empty()) {
        // As the third parties' dialog does for a party without a tax id.
        for (char ch : upperAscii(nombre))
            if (ch != ' ' && ch != '.' && ch != ',' && cif.size() < 19) cif += ch;
        cif = "#" + cif;
    }
    nuevo.FieldPut("Cif", Value::text(cif));
    nuevo.FieldPut("Iva", Value::logical(cuota && cuota->iva > 0));
    nuevo.FieldPut("Recargo", Value::logical(cuota && cuota->recequiv > 0));
    // An issued invoice ("R") makes the party a client with the account as its client account; a
    // received one makes it a supplier.
    const bool cliente = cFacTipo == "R";
    nuevo.FieldPut("Cliente", Value::logical(cliente));
    nuevo.FieldPut("Proveedor", Value::logical(!cliente));
    nuevo.FieldPut("Direccion", Value::text(c ? c->domicilio : std::string()));
    nuevo.FieldPut("Poblacion", Value::text(c ? c->poblacion : std::string()));
    nuevo.FieldPut("Provincia", Value::text(c ? c->provincia : std::string()));
    nuevo.FieldPut("CodPostal", Value::text(c ? c->codpostal : std::string()));
    nuevo.FieldPut("Pais", Value::text(ansi(u8"España")));
    nuevo.FieldPut(cliente ? "CuentaCliente" : "CuentaProveedor", Value::text(transformada));
    if (!srv.NuevoTercero(nuevo, lTrans_)) return 0;
    return nuevo.integer("Codigo");
}

bool TCPlusAsiento::importaFactura() {
    TContaServicios& srv = imp_.Servicios();
    const std::string numero = std::to_string(nAsiento);
    const RegistroCPlus& primera = aRecords[aCuotas.front()];
    auto f = srv.NuevaFactura();
    f->cTipo = cFacTipo;
    f->dFecha = dFecha;
    f->dFechaOp = dFecha;
    // When DOCUMENTO is empty, the document is the series and number: series "A" with invoice 15
    // gives "A-15".
    f->cDocum = !primera.documento.empty() ? primera.documento : primera.serie + "-" + std::to_string(primera.factura);
    const std::string contra = aRecords[aContra.front()].subcta;
    f->cCtaSujeto = TRANSFORMCUENTA(contra);
    f->nSujeto = GetSujeto(contra);
    if (f->nSujeto == 0) {
        cError = "No se pudo dar de alta el tercero de la cuenta " + f->cCtaSujeto + " en asiento " + numero + kCrLf;
        return false;
    }
    f->cConcepto = ansi(u8"S/ FRA Nº ") + f->cDocum;
    f->nFPagoID = 1;
    // Posting accounts: the bases, one amount per account.
    std::vector<std::pair<std::string, std::int64_t>> traspasos;
    for (std::size_t i : aBases) {
        const std::string cta = TRANSFORMCUENTA(aRecords[i].subcta);
        auto it = std::find_if(traspasos.begin(), traspasos.end(), [&](const auto& p) { return p.first == cta; });
        // Bases on the same transformed account are summed in cents; at most three accounts are
        // filled, and GetFactData has already refused more.
        if (it == traspasos.end()) traspasos.emplace_back(cta, toCents(aRecords[i].importe()));
        else it->second += toCents(aRecords[i].importe());
    }
    std::string* ctas[] = {&f->cTrasCta1, &f->cTrasCta2, &f->cTrasCta3};
    double* imps[] = {&f->nTrasImp1, &f->nTrasImp2, &f->nTrasImp3};
    for (std::size_t k = 0; k < traspasos.size() && k < 3; ++k) {
        *ctas[k] = traspasos[k].first;
        *imps[k] = fromCents(traspasos[k].second);
    }
    // VAT lines: the quotas.
    std::int64_t* codigos[] = {&f->nCodIva1, &f->nCodIva2, &f->nCodIva3};
    double* bases[] = {&f->nBase1, &f->nBase2, &f->nBase3};
    double* ivas[] = {&f->nIva1, &f->nIva2, &f->nIva3};
    double* recs[] = {&f->nRec1, &f->nRec2, &f->nRec3};
    for (std::size_t k = 0; k < aCuotas.size() && k < 3; ++k) {
        const RegistroCPlus& q = aRecords[aCuotas[k]];
        *codigos[k] = GetCodIva(q);
        // GetCodIva has set cError; the CRLF ends it as a line of the report.
        if (*codigos[k] == 0) {
            cError += kCrLf;
            return false;
        }
        *bases[k] = Round(q.baseeuro, 2);
        *ivas[k] = Round(q.importe(), 2);
        *recs[k] = Round(q.aux, 2);
    }
    // nContado takes nTotalFac, the bases plus the quotas and their surcharges as summed in
    // GetFactData.
    f->nContado = nTotalFac;
    std::string mensajes;
    // Validation messages replace cError, so the report shows why the invoice object refused it.
    if (!f->ValidaFactura(mensajes)) {
        cError = "Asiento " + numero + " no traspado:" + kCrLf + mensajes;
        return false;
    }
    if (!f->GrabarFactura(lTrans_)) {
        cError = ansi(u8"Error en grabación de factura en asiento") + numero + " :" + f->cError + kCrLf;
        return false;
    }
    return true;
}

// ImportacionContaPlus ---------------------------------------------------------------------------

ImportacionContaPlus::ImportacionContaPlus(TContaServicios& srv) : srv_(srv) {
    // Each class starts with rows for 18, 8 and 4 percent, with no surcharge and type 0.
    // TipoMapeado skips type 0, so a rate stays unmapped until its row is given a type.
    for (double t : {18.0, 8.0, 4.0}) {
        aIvaSopTab.push_back({t, 0, 0});
        aIvaRepTab.push_back({t, 0, 0});
    }
    // The company's VAT types, for the mapping grids.
    try {
        aIvaSopDef = srv_.ArrayTiposIvaSop();
        aIvaRepDef = srv_.ArrayTiposIvaRep();
    } catch (const RuntimeError&) {
        if (TMyDataSource* ds = srv_.GetDSEmpresa()) ds->ClearErrors();
    }
}

// An empty answer means success; otherwise the answer is the message to show. The folder and file
// names are looked up with findNoCase.
std::string ImportacionContaPlus::LeeEmpresas() {
    aEmpresas.clear();
    std::error_code ec;
    const fs::path raiz = ansiToPath(cCarpeta);
    if (cCarpeta.empty() || !fs::is_directory(raiz, ec)) return ansi(u8"Directorio inválido");
    const std::string incorrecto = ansi(u8"Directorio incorrecto. No se encontró Conta Plus en dicho directorio");
    fs::path emp = findNoCase(raiz, "Emp");
    fs::path fichero = emp.empty() ? fs::path() : findNoCase(emp, "empresa.dbf");
    TDbfDataSet t;
    std::string error;
    if (fichero.empty() || !t.Open(fichero, error)) return incorrecto;
    // The table must have COD and NOMBRE; it is read in code order.
    if (!t.FieldPos("COD") || !t.FieldPos("NOMBRE")) return incorrecto;
    t.SetOrder({"COD"});
    for (t.GoTop(); !t.Eof(); t.Skip())
        aEmpresas.push_back({texto(t, "COD"), texto(t, "NOMBRE"), texto(t, "EJERCICIO")});
    return {};
}

std::string ImportacionContaPlus::AbreEmpresa(int indice) {
    aSubCta.clear();
    aDiario.clear();
    // Both lists are emptied and both checks reset before anything else, so a failure here leaves
    // no previous company's data or check results behind.
    nCheckMayor = nCheckDiario = 0;
    if (indice < 0 || indice >= static_cast<int>(aEmpresas.size()))
        return "Debe de seleccionar una empresa a importar";
    const EmpresaContaPlus& e = aEmpresas[static_cast<std::size_t>(indice)];
    const std::string item = e.texto();
    // The year: the number in the last five characters of the item.
    std::string cola = item.size() > 5 ? item.substr(item.size() - 5) : item;
    // The year is the integer in the last five characters of the item, so "… 2023" gives 2023.
    // Text with no number gives 0, which matches no fiscal year.
    const std::string anio = std::to_string(std::atoi(trim(cola).c_str()));
    if (std::atoi(anio.c_str()) != srv_.Periodo())
        return "El periodo de la empresa de Conta Plus (" + anio + ") no coincide con el periodo de la empresa actual";
    const std::string error = "Error en apertura de ficheros de empresa";
    // The code names a folder: two letters or digits, nothing else.
    if (e.cod.size() != 2 || !std::all_of(e.cod.begin(), e.cod.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        }))
        return error;
    fs::path carpeta = findNoCase(ansiToPath(cCarpeta), "Emp" + e.cod);
    if (carpeta.empty()) return error;
    fs::path subcta = findNoCase(carpeta, "SubCta.Dbf"), diario = findNoCase(carpeta, "Diario.Dbf");
    TDbfDataSet s, d;
    std::string detalle;
    // The detail from a failed Open, when it gives one, follows the general message after a blank
    // line.
    if (subcta.empty() || diario.empty() || !s.Open(subcta, detalle) || !d.Open(diario, detalle))
        return detalle.empty() ? error : error + kCrLf + kCrLf + detalle;
    std::string campos = camposMalos(s, pathToAnsi(subcta.filename()), kCamposSubCta) +
                         camposMalos(d, pathToAnsi(diario.filename()), kCamposDiario);
    // Every missing or mistyped field of both tables is reported together, and no row is loaded.
    if (!campos.empty()) return error + kCrLf + kCrLf + campos;
    s.SetOrder({"COD"});
    for (s.GoTop(); !s.Eof(); s.Skip())
        aSubCta.push_back({texto(s, "COD"), texto(s, "TITULO"), texto(s, "NIF"), texto(s, "DOMICILIO"),
                           texto(s, "POBLACION"), texto(s, "PROVINCIA"), texto(s, "CODPOSTAL")});
    // Rows are read in ASIEN order, which is what Asients relies on to group them. registro keeps
    // each row's record number for the check's messages.
    d.SetOrder({"ASIEN"});
    for (d.GoTop(); !d.Eof(); d.Skip()) {
        RegistroCPlus r;
        r.registro = d.RecNo();
        r.asien = d.FieldGet("ASIEN").asInteger();
        r.fecha = d.FieldGet("FECHA").asDay();
        r.subcta = texto(d, "SUBCTA");
        r.concepto = texto(d, "CONCEPTO");
        r.debe = numero(d, "EURODEBE");
        r.haber = numero(d, "EUROHABER");
        r.factura = d.FieldGet("FACTURA").asInteger();
        r.serie = texto(d, "SERIE");
        r.documento = texto(d, "DOCUMENTO");
        r.iva = numero(d, "IVA");
        r.recequiv = numero(d, "RECEQUIV");
        r.baseeuro = numero(d, "BASEEURO");
        aDiario.push_back(std::move(r));
    }
    return {};
}

// A linear search for the trimmed code against the stored codes, which texto has already trimmed;
// nullptr when no code matches.
const CuentaCPlus* ImportacionContaPlus::Cuenta(std::string_view cod) const {
    const std::string c = trim(cod);
    for (const CuentaCPlus& s : aSubCta)
        if (s.cod == c) return &s;
    return nullptr;
}

int ImportacionContaPlus::CompruebaMayor(Progress* barra) {
    cInformeMayor.clear();
    if (barra) barra->setMaximum(static_cast<int>(aSubCta.size()));
    std::set<std::string> vistas;
    int fallos = 0, n = 0;
    for (const CuentaCPlus& s : aSubCta) {
        const std::string t = TRANSFORMCUENTA(s.cod);
        // Two codes can meet after the transform: "4300001" and "430001" both give "4300000001".
        if (!vistas.insert(t).second) {
            cInformeMayor += ansi(u8"Cuenta duplicada después de transformación: Desde ") + s.cod + " a " + t + kCrLf;
            ++fallos;
        } else if (!diezDigitos(t)) {
            // It could not be an account of this program.
            cInformeMayor += ansi(u8"Cuenta inválida después de transformación: Desde ") + s.cod + " a " + t + kCrLf;
            ++fallos;
        }
        if (barra) barra->setValue(++n);
        if (n % 200 == 0) interaction().repaint();
    }
    if (fallos) {
        // The answer is 1 on success and minus the number of failures otherwise; the report lists
        // each failing code.
        nCheckMayor = -fallos;
    } else {
        cInformeMayor = "Comprobadas " + std::to_string(aSubCta.size()) + ansi(u8" cuentas con éxito");
        nCheckMayor = 1;
    }
    return nCheckMayor;
}

// The type row's layout, as used here and in CompruebaDiario: 0 code, 1 name, 2 rate, 3 surcharge.
std::string ImportacionContaPlus::TextoTipoIva(const Row& t) {
    return std::to_string(t[0].asInteger()) + ": " + trim(t[1].asText()) + " (" + tasa(t[2].asNumber()) + "%, " +
           tasa(t[3].asNumber()) + "%)";
}

std::int64_t ImportacionContaPlus::TipoMapeado(const std::string& clase, double iva, double rec) const {
    const std::vector<MapeoIva>& tabla = clase == "S" ? aIvaSopTab : aIvaRepTab;
    // Rates are compared in cents, and the first mapped row whose rate and surcharge both match
    // gives the type.
    for (const MapeoIva& m : tabla)
        if (m.tipo != 0 && toCents(m.iva) == toCents(iva) && toCents(m.rec) == toCents(rec)) return m.tipo;
    return 0;
}

const Row* ImportacionContaPlus::TipoIva(const std::string& clase, std::int64_t codigo) const {
    const Rows& tipos = clase == "S" ? aIvaSopDef : aIvaRepDef;
    for (const Row& t : tipos)
        if (!t.empty() && t[0].asInteger() == codigo) return &t;
    return nullptr;
}

std::vector<std::vector<RegistroCPlus>> ImportacionContaPlus::Asientos() const {
    std::vector<std::vector<RegistroCPlus>> out;
    for (const RegistroCPlus& r : aDiario) {
        // A new group starts whenever ASIEN changes, so rows of one entry that are not adjacent
        // would form separate groups.
        if (out.empty() || out.back().front().asien != r.asien) out.emplace_back();
        out.back().push_back(r);
    }
    return out;
}

int ImportacionContaPlus::CompruebaDiario(Progress* barra) {
    cInformeDiario.clear();
    if (barra) barra->setMaximum(static_cast<int>(aDiario.size()));
    int fallos = 0;
    // The mappings first: a row's type must be of the row's rate and surcharge.
    for (const char* clase : {"S", "R"}) {
        const std::string cual = *clase == 'S' ? "soportado" : "repercutido";
        for (const MapeoIva& m : *clase == 'S' ? aIvaSopTab : aIvaRepTab) {
            if (m.tipo == 0) continue;
            const std::string fila = "La fila de IVA " + cual + " (" + tasa(m.iva) + "%, " + tasa(m.rec) + "%)";
            const Row* tipo = TipoIva(clase, m.tipo);
            if (!tipo) {
                cInformeDiario += fila + ansi(u8" está asignada al tipo de Iva ") + std::to_string(m.tipo) +
                                  ", que no existe" + kCrLf;
                ++fallos;
            } else if (toCents((*tipo)[2].asNumber()) != toCents(m.iva) ||
                       toCents((*tipo)[3].asNumber()) != toCents(m.rec)) {
                cInformeDiario += fila + ansi(u8" está asignada a un tipo de Iva de otro porcentaje: ") +
                                  TextoTipoIva(*tipo) + kCrLf;
                ++fallos;
            }
        }
    }
    std::set<std::string> cuentas;
    for (const CuentaCPlus& s : aSubCta) cuentas.insert(s.cod);
    const int periodo = srv_.Periodo();
    int n = 0;
    for (std::vector<RegistroCPlus>& registros : Asientos()) {
        TCPlusAsiento a(*this, std::move(registros));
        const std::string numero = "Asiento " + std::to_string(a.nAsiento);
        auto falla = [&](const std::string& por) {
            cInformeDiario += numero + por + kCrLf;
            ++fallos;
        };
        if (fromDayNumber(a.dFecha).year != periodo)
            falla(" no traspado por no coincidir con el periodo actual de la empresa");
        std::int64_t debe = 0, haber = 0;
        for (const RegistroCPlus& r : a.aRecords) {
            // Accounts are checked by their untransformed code against SubCta.
            if (!cuentas.count(r.subcta)) falla(" no traspado por no encontrarse en el mayor la cuenta: " + r.subcta);
            // A line is one side: the entry object would refuse it.
            if (toCents(r.debe) != 0 && toCents(r.haber) != 0)
                falla(" no traspado por tener importe en el Debe y en el Haber el registro " +
                      std::to_string(r.registro) + " de Diario (cuenta " + r.subcta + ")");
            debe += toCents(r.debe);
            haber += toCents(r.haber);
        }
        // Debit and credit are compared in cents over the whole entry.
        if (debe != haber) falla(" no traspado por no coincidir Debe y Haber");
        if (a.GetFactData()) {
            for (std::size_t i : a.aCuotas) {
                const RegistroCPlus& q = a.aRecords[i];
                const std::string clase = q.esDebe() ? "S" : "R";
                if (TipoMapeado(clase, q.iva, q.recequiv) == 0)
                    falla(" no traspado por no estar asignado tipo de Iva  (" + clase + ". " + tasa(q.iva) + "%, " +
                          tasa(q.recequiv) + "%)");
            }
            // What the import would refuse the invoice for.
            if (!a.cError.empty()) {
                // GetFactData's reasons end with an extra CRLF, which is cut here so the report's
                // lines stay evenly spaced.
                cInformeDiario += a.cError.substr(0, a.cError.size() - kCrLf.size());
                ++fallos;
            } else {
                std::int64_t bases = 0, declaradas = 0;
                for (std::size_t i : a.aBases) bases += toCents(a.aRecords[i].importe());
                for (std::size_t i : a.aCuotas) declaradas += toCents(a.aRecords[i].baseeuro);
                // The invoice writes each quota's BASEEURO as its base, so their total must equal
                // the bases posted in the journal.
                if (bases != declaradas)
                    falla(" no traspado por no coincidir la base imponible de sus cuotas (BASEEURO " +
                          importe(fromCents(declaradas)) + ") con la suma de sus bases (" + importe(fromCents(bases)) +
                          ")");
            }
        }
        n += static_cast<int>(a.aRecords.size());
        if (barra) barra->setValue(n);
        interaction().repaint();
    }
    // Failures are counted per message, so one entry can add several; the result follows the rule
    // of CompruebaMayor.
    if (fallos) {
        nCheckDiario = -fallos;
    } else {
        cInformeDiario = "Comprobados " + std::to_string(aDiario.size()) + ansi(u8" registros con éxito");
        nCheckDiario = 1;
    }
    return nCheckDiario;
}

void ImportacionContaPlus::Informa(const std::string& texto) {
    cInforme += texto;
    // OnInforme lets the caller refresh its report view after each addition.
    if (OnInforme) OnInforme();
}

bool ImportacionContaPlus::Importa(Progress* barra) {
    TMyDataSource* ds = srv_.GetDSEmpresa();
    // Without the company's data source nothing starts and nothing is reported.
    if (!ds) return false;
    lWorking = true;
    cInforme.clear();
    SinMensajes callados(srv_);
    if (barra) {
        barra->setMaximum(static_cast<int>(aSubCta.size() + aDiario.size()));
        barra->setValue(0);
    }
    // Everything in one transaction: whatever fails, the company stays as it was.
    bool comenzada = false;
    // The rollback runs only if the transaction actually began, and a failing rollback is ignored.
    // The errors are cleared and lWorking is dropped either way, and the lambda returns false so
    // callers can return it directly.
    auto deshaz = [&] {
        if (comenzada) {
            try {
                ds->RollBackTrans();
            } catch (const RuntimeError&) {
            }
        }
        ds->ClearErrors();
        lWorking = false;
        return false;
    };
    const std::string nadaImportado =
        ansi(u8"No se ha importado nada: la empresa queda como estaba antes de la importación.") + kCrLf;
    auto fallaCuentas = [&] {
        Informa(srv_.cErrorMsg + kCrLf + kCrLf + nadaImportado);
        interaction().stop(ansi(u8"Se produjo un error en la importación de cuentas contables. Imposible continuar"),
                           "");
        return deshaz();
    };

    // The accounts (after the deletion asked for).
    bool ok = true;
    int n = 0;
    try {
        comenzada = ds->BeginTrans();
        // The deletion runs inside the transaction, so a later failure rolls it back too.
        if (lBorrar && !srv_.BorraTodo(false)) return fallaCuentas();
        for (const CuentaCPlus& s : aSubCta) {
            const std::string c = TRANSFORMCUENTA(s.cod);
            // Accounts that already exist are kept as they are; only the missing ones are created.
            if (!srv_.ExisteCuenta(c) && !srv_.NuevaCuenta(c, s.titulo, "", false)) {
                ok = false;
                break;
            }
            if (barra) barra->setValue(++n);
            if (n % 100 == 0) interaction().repaint();
        }
    } catch (const RuntimeError&) {
        ok = false;
        srv_.ShowError(ansi(u8"Creación de nueva cuenta contable"));
    }
    if (!ok) return fallaCuentas();
    Informa(ansi(u8"Concluida con éxito la importación de cuentas.") + kCrLf + kCrLf);

    // The entries, in journal order: one that fails takes back only what it
    // wrote (its savepoint) so that the rest are still tried and every
    // failure is told; then nothing stays unless all went in.
    bool todos = true;
    try {
        for (std::vector<RegistroCPlus>& registros : Asientos()) {
            TCPlusAsiento a(*this, std::move(registros));
            a.cDiario = cDiario;
            // Each entry gets its own savepoint. After a failure it rolls back to it and always
            // releases it, so the next entry starts clean and its failure can be reported too.
            ds->Execute("SAVEPOINT AsientoContaPlus");
            const bool bien = a.Importa(false);
            if (!bien) ds->Execute("ROLLBACK TO AsientoContaPlus");
            ds->Execute("RELEASE AsientoContaPlus");
            if (!bien) {
                todos = false;
                Informa(a.cError);
            }
            // n continues from the accounts' count, matching the bar's maximum of accounts plus
            // journal rows.
            n += static_cast<int>(a.aRecords.size());
            if (barra) barra->setValue(n);
            // Redrawn only: nothing may write into the open transaction.
            interaction().repaint();
        }
        // The commit runs only when every entry went in.
        if (todos) ds->CommitTrans();
    } catch (const RuntimeError&) {
        // The database itself failed.
        todos = false;
        Informa(connectionErrorText(ds) + kCrLf);
    }
    if (!todos) {
        // Rolling back the whole transaction also removes the accounts and the entries that did
        // succeed.
        deshaz();
        Informa(kCrLf + nadaImportado);
        interaction().stop(ansi(u8"Se produjo algún error en la importación de asientos. Compruebe el informe de "
                                u8"actividad"),
                           "");
        return false;
    }
    lWorking = false;
    interaction().info(ansi(u8"Proceso de importación realizado con éxito."), "");
    return true;
}

}  // namespace tallyra
