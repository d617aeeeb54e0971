/*
 * Checks and lookups that the pages need without a window: the bounds check of a prompted value,
 * which tells the person the bound it broke; the test that a report row has some value other than
 * zero; and the command name for each control + letter key. The two helpers serve only the bounds
 * check: compare orders two values of one kind, and boundText writes the broken bound into the
 * message.
 */
#include "shell/pagefuncs.h"

#include <cctype>

#include "core/date.h"
#include "core/interaction.h"
#include "core/round.h"
#include "core/text.h"
#include "framework/report.h"
#include "shell/typedtext.h"

namespace tallyra {

namespace {

// A bound as the message shows it: dates dd-mm-yyyy, numbers plain.
std::string boundText(const Value& v) {
    const Value& d = v.deref();
    if (d.isDate()) return formatDate(d.asDay());
    if (d.isText()) return d.asText();
    return valueText(d);
}

// Compares values of one kind; other kinds never fall outside a bound.
int compare(const Value& a, const Value& b) {
    const Value& x = a.deref();
    const Value& y = b.deref();
    if (x.isNumber() && y.isNumber()) return x.asNumber() < y.asNumber() ? -1 : x.asNumber() > y.asNumber() ? 1 : 0;
    // Dates and timestamps compare by day only, so a timestamp on the same day as a date bound
    // counts as equal and passes.
    if ((x.isDate() || x.isTimestamp()) && (y.isDate() || y.isTimestamp()))
        return x.asDay() < y.asDay() ? -1 : x.asDay() > y.asDay() ? 1 : 0;
    if (x.isText() && y.isText()) return x.asText().compare(y.asText()) < 0 ? -1 : x.asText() == y.asText() ? 0 : 1;
    // Values of different kinds give 0, so they pass both bound checks.
    return 0;
}

}  // namespace

bool MSGEDITVALID(const Value& value, const Value& minimum, const Value& maximum) {
    // The minimum is checked first; a value that breaks it shows only the lower-bound message.
    if (!minimum.deref().isNil() && compare(value, minimum) < 0) {
        interaction().info(ansi(u8"El límite inferior es ") + boundText(minimum), "Valor incorrecto");
        return false;
    }
    if (!maximum.deref().isNil() && compare(value, maximum) > 0) {
        interaction().info(ansi(u8"El límite superior es ") + boundText(maximum), "Valor incorrecto");
        return false;
    }
    return true;
}

bool REPFILTERFILAVACIA(const XReport& report, const std::vector<int>& columns) {
    for (int c : columns) {
        const Value v = report.columnValue(c, 1);
        // Rounding to 2 decimals lets tiny leftovers such as 0.001 count as zero, so a row holding
        // only those is filtered out.
        if (Round(v.deref().asNumber(), 2) != 0) return true;
    }
    return false;
}

std::string_view controlLetterCommand(char letter) {
    // The cast to unsigned char keeps toupper defined for negative chars; lower and upper case
    // give the same command.
    switch (std::toupper(static_cast<unsigned char>(letter))) {
        case 'E': return "SeleccionarEmpresa";
        case 'D': return "Apuntes";
        case 'S': return "Sesion";
        case 'F': return "Facturas";
        case 'R': return "Retenciones";
        case 'A': return "Activos";
        case 'T': return "Terceros";
        case 'O': return "Extractos";
        case 'B': return "LstInfAnal";
        case 'G': return "Graficos";
        case 'I': return "-";
        case 'P': return "ProcUsuario";
        case 'U': return "Cuentas";
        case 'Y': return "Cartera";
        case 'M': return "Remesas";
        default: return "";
    }
}

}  // namespace tallyra
