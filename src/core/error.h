// The run-time error object: what a failing operation reports, whether it
// comes from the script engine, a run-time function or the program's own C++
// code. The error handler writes it to the error log; scripts see it as an
// error object with the classic members.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "core/value.h"

namespace tallyra {

// Severity levels of the classic run time.
enum class ErrorSeverity : int { Whocares = 0, Warning = 1, Error = 2, Catastrophic = 3 };

// General codes used by the program itself (the classic run time's numbering).
namespace gencode {
inline constexpr int Arg = 1;
inline constexpr int Bound = 2;
inline constexpr int StrOverflow = 3;
inline constexpr int NumOverflow = 4;
inline constexpr int ZeroDiv = 5;
inline constexpr int NumErr = 6;
inline constexpr int Syntax = 7;
inline constexpr int CompTooBig = 8;
inline constexpr int Mem = 11;
inline constexpr int NoFunc = 12;
inline constexpr int NoMethod = 13;
inline constexpr int NoVar = 14;
inline constexpr int NoAlias = 15;
inline constexpr int NoVarMethod = 16;
inline constexpr int Create = 20;
inline constexpr int Open = 21;
inline constexpr int Close = 22;
inline constexpr int Read = 23;
inline constexpr int Write = 24;
inline constexpr int Print = 25;
inline constexpr int Unsupported = 30;
inline constexpr int Limit = 31;
inline constexpr int Corruption = 32;
inline constexpr int DataType = 33;
inline constexpr int DataWidth = 34;
inline constexpr int NoTable = 35;
inline constexpr int NoOrder = 36;
inline constexpr int Shared = 37;
inline constexpr int Unlocked = 38;
inline constexpr int ReadOnly = 39;
inline constexpr int AppendLock = 40;
inline constexpr int Lock = 41;
}  // namespace gencode

struct ErrorInfo {
    int genCode = 0;
    int subCode = 0;
    std::string subSystem;  // "BASE" for the run time's own errors
    ErrorSeverity severity = ErrorSeverity::Error;
    std::string description;
    std::string operation;
    std::string fileName;
    int osCode = 0;
    std::vector<Value> args;
    bool canDefault = false;
    bool canRetry = false;
    bool canSubstitute = false;
    Value cargo;
    int tries = 0;
};

// Thrown to carry an ErrorInfo through C++ code (a "break" with the error).
class RuntimeError : public std::exception {
public:
    explicit RuntimeError(ErrorInfo info) : info_(std::make_shared<ErrorInfo>(std::move(info))) {}
    explicit RuntimeError(std::shared_ptr<ErrorInfo> info) : info_(std::move(info)) {}
    const char* what() const noexcept override { return info_->description.c_str(); }
    ErrorInfo& info() const noexcept { return *info_; }
    const std::shared_ptr<ErrorInfo>& shared() const noexcept { return info_; }

private:
    std::shared_ptr<ErrorInfo> info_;
};

}  // namespace tallyra
