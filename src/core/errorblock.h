// The error block: the one function a raised run-time error is handed to. At
// start-up the program installs its error handler; a protected block installs
// its own for as long as it runs. The block either answers a value (the failing
// operation goes on with it: 0 after a division by zero, true to retry, false
// to take the default) or breaks by throwing ErrorBreak.
#pragma once

#include <functional>
#include <memory>

#include "core/error.h"
#include "core/value.h"

namespace tallyra {

using ErrorBlock = std::function<Value(ErrorInfo&)>;

// A break out of an error block: the error has been through a handler already,
// so whoever catches it only recovers (or ends the program) and reports nothing.
class ErrorBreak : public RuntimeError {
public:
    using RuntimeError::RuntimeError;
};

// The block of the calling thread (empty when none).
const ErrorBlock& errorBlock();
// Installs a block; answers the previous one.
ErrorBlock setErrorBlock(ErrorBlock block);

// Hands the error to the current block and answers its value. Without a block
// the error leaves as a RuntimeError; a breaking block's ErrorBreak passes through.
Value raiseError(ErrorInfo error);

// Installs a block for the life of a scope.
class ScopedErrorBlock {
public:
    explicit ScopedErrorBlock(ErrorBlock block) : previous_(setErrorBlock(std::move(block))) {}
    ~ScopedErrorBlock() { setErrorBlock(std::move(previous_)); }
    ScopedErrorBlock(const ScopedErrorBlock&) = delete;
    ScopedErrorBlock& operator=(const ScopedErrorBlock&) = delete;

private:
    ErrorBlock previous_;
};

}  // namespace tallyra
