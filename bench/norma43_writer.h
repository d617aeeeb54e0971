// Norma 43 statements as the benchmarks write them: account blocks whose
// "33" holds the counts, totals and closing balance of their movements, and
// the "88" that counts the records, as a bank writes them (the reader
// checks them and refuses a file whose figures do not hold).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>

namespace tallyra::bench {

class EscritorN43 {
public:
    explicit EscritorN43(std::ostream& out) : out_(out) {}

    // Opens the block of an account with its balance in cents.
    void cabecera(const std::string& banco, const std::string& oficina, const std::string& cuenta, long long saldo,
                  const std::string& titular) {
        banco_ = banco, oficina_ = oficina, cuenta_ = cuenta, saldo_ = saldo;
        numDebe_ = numHaber_ = 0;
        totDebe_ = totHaber_ = 0;
        registro("11" + banco + oficina + cuenta + "240101" "241231" + importeConSigno(saldo) + "978" "3" + titular);
    }
    // A movement of `importe` cents, out of the account (`debe`) or into it;
    // `resto`: the fields after the amount (document, references).
    void movimiento(const std::string& fechaOp, const std::string& fechaValor, const std::string& comun,
                    const std::string& propio, bool debe, long long importe, const std::string& resto) {
        (debe ? numDebe_ : numHaber_) += 1;
        (debe ? totDebe_ : totHaber_) += importe;
        saldo_ += debe ? -importe : importe;
        registro("22" "    " + oficina_ + fechaOp + fechaValor + comun + propio + (debe ? "1" : "2") + cifras(importe, 14) +
                 resto);
    }
    // A concept record of the last movement.
    void concepto(const std::string& codigo, const std::string& texto) { registro("23" + codigo + texto); }
    // Closes the block: its counts, totals and closing balance.
    void pie() {
        registro("33" + banco_ + oficina_ + cuenta_ + cifras(numDebe_, 5) + cifras(totDebe_, 14) + cifras(numHaber_, 5) +
                 cifras(totHaber_, 14) + importeConSigno(saldo_) + "978");
    }
    // The end of the file: the records before it.
    void fin() { registro("88" "999999999999999999" + cifras(registros_, 6)); }

    // The balance after the last movement written, in cents.
    long long saldo() const { return saldo_; }

    static std::string cifras(long long n, int ancho) {
        char b[32];
        std::snprintf(b, sizeof b, "%0*lld", ancho, n);
        return b;
    }

private:
    static std::string importeConSigno(long long c) { return (c < 0 ? "1" : "2") + cifras(std::llabs(c), 14); }
    void registro(std::string r) {
        r.resize(80, ' ');
        out_ << r << "\r\n";
        ++registros_;
    }

    std::ostream& out_;
    std::string banco_, oficina_, cuenta_;
    long long saldo_ = 0, totDebe_ = 0, totHaber_ = 0, numDebe_ = 0, numHaber_ = 0, registros_ = 0;
};

}  // namespace tallyra::bench
