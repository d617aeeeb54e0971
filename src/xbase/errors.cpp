/*
 * Implements the data side of the error protocol. Generic codes map to Spanish descriptions,
 * baseError fills an ErrorInfo for subsystem BASE with that description, and errorText formats a
 * record for display. ErrorObject wraps a shared ErrorInfo and exposes its fields to scripts by
 * member name: send reads them and assign writes them. Because the record is shared, every holder
 * of the same pointer sees those writes. errorValue wraps a record as a script value, and errorOf
 * recovers that same shared record rather than a copy.
 */
#include "xbase/errors.h"

#include "core/text.h"
#include "xbase/engine.h"

namespace tallyra::xbase {

// Texts with accented letters pass through ansi(), and the ASCII ones are returned as written. Any
// code not listed here gets "Error desconocido", including a code that a script assigns through
// GENCODE.
std::string genCodeDescription(int g) {
    switch (g) {
    case gencode::Arg: return "Error de argumento";
    case gencode::Bound: return "Error de rango";
    case gencode::StrOverflow: return "Desbordamiento de cadena";
    case gencode::NumOverflow: return ansi(u8"Desbordamiento numérico");
    case gencode::ZeroDiv: return ansi(u8"División por cero");
    case gencode::NumErr: return ansi(u8"Error numérico");
    case gencode::Syntax: return "Error de sintaxis";
    case gencode::CompTooBig: return ansi(u8"Operación demasiado compleja");
    case gencode::Mem: return "Memoria insuficiente";
    case gencode::NoFunc: return ansi(u8"Función no definida");
    case gencode::NoMethod: return ansi(u8"No existe el método");
    case gencode::NoVar: return "No existe la variable";
    case gencode::NoAlias: return "No existe el alias";
    case gencode::NoVarMethod: return "No existe la variable de instancia";
    case gencode::Create: return ansi(u8"Error de creación");
    case gencode::Open: return "Error de apertura";
    case gencode::Close: return "Error de cierre";
    case gencode::Read: return "Error de lectura";
    case gencode::Write: return "Error de escritura";
    case gencode::Print: return ansi(u8"Error de impresión");
    case gencode::Unsupported: return ansi(u8"Operación no soportada");
    case gencode::Limit: return ansi(u8"Límite excedido");
    case gencode::Corruption: return ansi(u8"Se detectó corrupción");
    case gencode::DataType: return "Error de tipo de datos";
    case gencode::DataWidth: return "Error de anchura de datos";
    case gencode::NoTable: return ansi(u8"Área de trabajo no usada");
    case gencode::NoOrder: return ansi(u8"Área de trabajo no indexada");
    case gencode::Shared: return "Se requiere uso exclusivo";
    case gencode::Unlocked: return "Se requiere bloqueo";
    case gencode::ReadOnly: return ansi(u8"Escritura no autorizada");
    case gencode::AppendLock: return ansi(u8"Falló el bloqueo al añadir");
    case gencode::Lock: return ansi(u8"Falló el bloqueo");
    default: return "Error desconocido";
    }
}

// Only genCode, subCode, operation, args and canSubstitute come from the caller. fileName, osCode,
// canDefault, canRetry, tries and cargo keep whatever defaults ErrorInfo gives them.
ErrorInfo baseError(int genCode, int subCode, std::string operation, std::vector<Value> args, bool canSubstitute) {
    ErrorInfo e;
    e.genCode = genCode;
    e.subCode = subCode;
    e.subSystem = "BASE";
    e.severity = ErrorSeverity::Error;
    e.description = genCodeDescription(genCode);
    e.operation = std::move(operation);
    e.args = std::move(args);
    e.canSubstitute = canSubstitute;
    return e;
}

// The prefix is chosen by osCode first, so a nonzero code wins over severity. Otherwise severities
// above 1 read "Error " and 0 or 1 read "Atention ". Example: osCode 5, subSystem BASE, subCode
// 1003, description "No existe la variable", fileName "X" gives "(DOS Error 5) BASE/1003  No
// existe la variable: X". A file name, when set, is shown instead of the operation, never both.
std::string errorText(const ErrorInfo& e) {
    std::string s;
    if (e.osCode == 0) s = static_cast<int>(e.severity) > 1 ? "Error " : "Atention ";
    else s = "(DOS Error " + std::to_string(e.osCode) + ") ";
    s += e.subSystem;
    s += "/" + std::to_string(e.subCode);
    s += "  " + e.description;
    if (!e.fileName.empty()) s += ": " + e.fileName;
    else if (!e.operation.empty()) s += ": " + e.operation;
    return s;
}

namespace {
// An empty argument list answers nil rather than an empty array. Otherwise each argument is
// dereferenced, so the array holds values and not references to the variables the failing
// operation received.
Value argsArray(const ErrorInfo& e) {
    if (e.args.empty()) return Value();
    std::vector<Value> items;
    for (const Value& v : e.args) items.push_back(v.deref());
    return Value::array(std::move(items));
}
}  // namespace

// Messages are matched exactly against upper-case names, and the arguments are ignored, so every
// member is a plain query of the shared record. Returning false for an unknown name leaves the
// caller to report the missing method.
bool ErrorObject::send(Engine&, const Symbol& message, Args& args, Value& result) {
    const ErrorInfo& e = *info_;
    const std::string& m = message.name;
    if (m == "GENCODE") result = Value::integer(e.genCode);
    else if (m == "SUBCODE") result = Value::integer(e.subCode);
    else if (m == "SUBSYSTEM") result = Value::text(e.subSystem);
    else if (m == "SEVERITY") result = Value::integer(static_cast<int>(e.severity));
    else if (m == "DESCRIPTION") result = Value::text(e.description);
    else if (m == "OPERATION") result = Value::text(e.operation);
    else if (m == "FILENAME") result = Value::text(e.fileName);
    else if (m == "OSCODE") result = Value::integer(e.osCode);
    else if (m == "ARGS") result = argsArray(e);
    else if (m == "CANDEFAULT") result = Value::logical(e.canDefault);
    else if (m == "CANRETRY") result = Value::logical(e.canRetry);
    else if (m == "CANSUBSTITUTE") result = Value::logical(e.canSubstitute);
    else if (m == "CARGO") result = e.cargo;
    else if (m == "TRIES") result = Value::integer(e.tries);
    else if (m == "CLASSNAME") result = Value::text("ERROR");
    else return false;
    return true;
}

// The value is dereferenced first, so assigning a reference stores what it points to. Numeric
// members truncate toward zero through the int cast, so 3.9 stores 3. ARGS copies the items of an
// array and clears the list for anything else, and CARGO keeps any value as given. Unknown members
// answer false, as in send.
bool ErrorObject::assign(Engine&, const Symbol& member, const Value& vr) {
    ErrorInfo& e = *info_;
    const Value& v = vr.deref();
    const std::string& m = member.name;
    auto num = [&](int& field) { field = static_cast<int>(v.asNumber()); };
    if (m == "GENCODE") num(e.genCode);
    else if (m == "SUBCODE") num(e.subCode);
    else if (m == "SUBSYSTEM") e.subSystem = v.asText();
    else if (m == "SEVERITY") e.severity = static_cast<ErrorSeverity>(static_cast<int>(v.asNumber()));
    else if (m == "DESCRIPTION") e.description = v.asText();
    else if (m == "OPERATION") e.operation = v.asText();
    else if (m == "FILENAME") e.fileName = v.asText();
    else if (m == "OSCODE") num(e.osCode);
    else if (m == "ARGS") e.args = v.isArray() ? v.items() : std::vector<Value>{};
    else if (m == "CANDEFAULT") e.canDefault = v.asLogical();
    else if (m == "CANRETRY") e.canRetry = v.asLogical();
    else if (m == "CANSUBSTITUTE") e.canSubstitute = v.asLogical();
    else if (m == "CARGO") e.cargo = v;
    else if (m == "TRIES") num(e.tries);
    else return false;
    return true;
}

Value errorValue(std::shared_ptr<ErrorInfo> info) { return Value::object(std::make_shared<ErrorObject>(std::move(info))); }

// References are unwrapped before the cast, so a variable holding an error object also works.
// Non-objects and objects of other classes give null.
std::shared_ptr<ErrorInfo> errorOf(const Value& v) {
    auto* o = dynamic_cast<ErrorObject*>(v.deref().asObject());
    return o ? o->info() : nullptr;
}

}  // namespace tallyra::xbase
