#include "banks/banksbindings.h"

#include <memory>
#include <string>

#include "banks/bancos.h"
#include "banks/norma43.h"

namespace tallyra {

namespace {

const Value& arg(std::span<const Value> a, std::size_t i) {
    static const Value nil;
    return i < a.size() ? a[i].deref() : nil;
}
std::string texto(std::span<const Value> a, std::size_t i) {
    const Value& v = arg(a, i);
    return v.isText() ? v.asText() : std::string();
}

const UtilityFunction kFunciones[] = {
    {"LOADFILE",
     [](std::span<const Value> a) {
         std::string cuenta = texto(a, 1);
         Value filas = LOADFILE(texto(a, 0), cuenta, arg(a, 2).asNumber(), texto(a, 3), texto(a, 4), sigloEmpresa());
         if (a.size() > 1)
             if (std::shared_ptr<Value> cell = a[1].refCell()) *cell = Value::text(cuenta);
         return filas;
     }},
    {"LOADFILEINFO", [](std::span<const Value> a) { return LOADFILEINFO(texto(a, 0), sigloEmpresa()); }},
    {"BCOTODECIMAL", [](std::span<const Value> a) { return Value::number(BCOTODECIMAL(texto(a, 0)), 0, 2); }},
    {"BCOTODATE", [](std::span<const Value> a) { return Value::date(BCOTODATE(texto(a, 0), sigloEmpresa())); }},
};

}  // namespace

std::span<const UtilityFunction> banksFunctions() { return kFunciones; }

bool banksFunctionReadsFile(std::string_view name) { return name == "LOADFILE" || name == "LOADFILEINFO"; }

}  // namespace tallyra
