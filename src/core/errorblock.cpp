#include "core/errorblock.h"

namespace tallyra {

namespace {
thread_local ErrorBlock current;
}

const ErrorBlock& errorBlock() { return current; }

ErrorBlock setErrorBlock(ErrorBlock block) {
    ErrorBlock prev = std::move(current);
    current = std::move(block);
    return prev;
}

Value raiseError(ErrorInfo error) {
    if (!current) throw RuntimeError(std::move(error));
    // A copy of the block: the handler may install another while it runs.
    ErrorBlock block = current;
    return block(error);
}

}  // namespace tallyra
