// The lists behind the account and third-party selectors, kept apart from
// their windows: one memory data set each, loaded from the data services and
// reloaded in place (the grid over it, its column filters, the range and the
// order stay, so a chart of thousands of accounts shows at once on every
// lookup), and the range list that narrows it. The column filters are the
// grid's (they live in the data set's view filter); the range is the data
// set's own filter, so the two never undo each other.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/dataset.h"

namespace tallyra {

class TContaServicios;

class SelectorModelo {
public:
    virtual ~SelectorModelo() = default;

    DataSet ds;

    // The range list's items, first "Todos".
    virtual const std::vector<std::string>& Rangos() const = 0;
    // The range shown, counted from 1.
    int Rango() const { return rango_; }
    // Shows the range (1 to the number of items); false for any other.
    bool SetRango(int rango);
    // The keys A and S: the previous and the next range; false (nothing
    // changes) at the first and the last.
    bool RangoAnterior() { return SetRango(rango_ - 1); }
    bool RangoSiguiente() { return SetRango(rango_ + 1); }

    // Reloads every row in place; the range, the column filters, the order
    // and the current row (by position) stay. False when nothing was read.
    bool Recarga(TContaServicios& srv);
    // What a lookup starts from: the first range, the code order.
    void Reinicia();

protected:
    // The rows as the data services give them.
    virtual void Lee(TContaServicios& srv, DataSet& nuevo) = 0;
    // The range's filter on a row; null keeps every row.
    virtual DataSet::Predicate Filtro(int rango) const = 0;

private:
    int rango_ = 1;
};

// The chart of accounts (CODIGO, NOMBRE, TIPO) in code order.
class SelCuentaModelo : public SelectorModelo {
public:
    SelCuentaModelo();
    const std::vector<std::string>& Rangos() const override;
    // A new account joins the list and becomes the current row.
    void Anade(std::string_view codigo, std::string_view nombre, std::string_view tipo);

protected:
    void Lee(TContaServicios& srv, DataSet& nuevo) override;
    DataSet::Predicate Filtro(int rango) const override;
};

// The third parties (every column of Terceros) in code order.
class SelTerceroModelo : public SelectorModelo {
public:
    const std::vector<std::string>& Rangos() const override;
    // The account column a range shows: CuentaCliente, CuentaProveedor,
    // CuentaTrabajador, CuentaSocio; "" for "Todos".
    static std::string ColumnaCuenta(int rango);
    // The account of the range shown in a row ("" with "Todos").
    std::string CuentaDe(const DataSet::Row& fila) const;
    // A new third party's row (its fields by name) joins the list and
    // becomes the current row.
    void Anade(const std::vector<std::string>& campos, const std::vector<Value>& valores);

protected:
    void Lee(TContaServicios& srv, DataSet& nuevo) override;
    DataSet::Predicate Filtro(int rango) const override;
};

}  // namespace tallyra
