// The run time's error protocol: error objects with the classic members, the
// generic codes' Spanish descriptions, and the texts the engine shows. A failing
// operation builds an ErrorInfo and asks the engine's error block (Engine::raise),
// which answers a substitute value or breaks out with the error.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/value.h"
#include "xbase/object.h"

namespace tallyra::xbase {

// Subcodes of subsystem "BASE" used by the engine's operators and run-time
// functions; they follow the classic numbering so handlers written for it work.
namespace subcode {
inline constexpr int NoFunction = 1001;
inline constexpr int NoAlias = 1002;
inline constexpr int NoVariable = 1003;
inline constexpr int NoMethod = 1004;
inline constexpr int NoAssign = 1005;
inline constexpr int Macro = 1065;
inline constexpr int Conditional = 1066;
inline constexpr int ArrayDimension = 1067;
inline constexpr int ArrayAccess = 1068;
inline constexpr int ArrayAssign = 1069;
inline constexpr int ExactEqual = 1070;
inline constexpr int Equal = 1071;
inline constexpr int NotEqual = 1072;
inline constexpr int Less = 1073;
inline constexpr int LessEqual = 1074;
inline constexpr int Greater = 1075;
inline constexpr int GreaterEqual = 1076;
inline constexpr int Not = 1077;
inline constexpr int And = 1078;
inline constexpr int Or = 1079;
inline constexpr int Negate = 1080;
inline constexpr int Plus = 1081;
inline constexpr int Minus = 1082;
inline constexpr int Multiply = 1083;
inline constexpr int Divide = 1084;
inline constexpr int Modulus = 1085;
inline constexpr int Increment = 1086;
inline constexpr int Decrement = 1087;
inline constexpr int Power = 1088;
inline constexpr int InString = 1109;
inline constexpr int BoundAccess = 1132;
inline constexpr int BoundAssign = 1133;
inline constexpr int ZeroDivide = 1340;
inline constexpr int ZeroModulus = 1341;
inline constexpr int Syntax = 1449;
inline constexpr int Recursion = 1450;
inline constexpr int Memory = 1451;
}  // namespace subcode

// Spanish description of a generic code ("Error de rango", "No existe la variable"...).
std::string genCodeDescription(int genCode);

// Builds a "BASE" error, severity error, with the generic description.
// Operators and functions let the handler substitute the result.
ErrorInfo baseError(int genCode, int subCode, std::string operation, std::vector<Value> args = {},
                    bool canSubstitute = true);

// The text shown for an error: "Error BASE/1003  No existe la variable: X".
// With an operating-system code it starts "(DOS Error n) "; a severity of
// warning or less starts "Atention ".
std::string errorText(const ErrorInfo& e);

// The error object scripts see (ErrorNew(), the handler's argument, CATCH).
class ErrorObject : public XObject {
public:
    explicit ErrorObject(std::shared_ptr<ErrorInfo> info) : info_(std::move(info)) {}
    std::string className() const override { return "ERROR"; }
    bool send(Engine& engine, const Symbol& message, Args& args, Value& result) override;
    bool assign(Engine& engine, const Symbol& member, const Value& value) override;
    const std::shared_ptr<ErrorInfo>& info() const { return info_; }

private:
    std::shared_ptr<ErrorInfo> info_;
};

Value errorValue(std::shared_ptr<ErrorInfo> info);
// The error behind an error object value; null for anything else.
std::shared_ptr<ErrorInfo> errorOf(const Value& v);

// Break(value) with a value that is not an error object: leaves the
// evaluation carrying that value (an error object travels as RuntimeError).
// A stop of the whole run (the stop button, a script's time bound) travels
// the same way, marked, and no TRY of the script takes it.
class BreakSignal : public std::exception {
public:
    explicit BreakSignal(Value v, bool stop = false) : value_(std::move(v)), stop_(stop) {}
    const char* what() const noexcept override { return "BREAK"; }
    const Value& value() const { return value_; }
    bool stop() const { return stop_; }

private:
    Value value_;
    bool stop_;
};

}  // namespace tallyra::xbase
