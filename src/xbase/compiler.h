// Turns a syntax tree into evaluator nodes: resolves each name to a local
// slot, a captured cell or a dynamic variable, lays out code blocks and their
// captures, folds "x := x op y" into a compound assignment, and notes calls of
// functions that are not registered (for Type()).
#pragma once

#include <memory>

#include "xbase/engine.h"
#include "xbase/nodes.h"
#include "xbase/parser.h"

namespace tallyra::xbase {

struct CompileResult {
    NodePtr root;
    bool callsUnknown = false;
};

CompileResult compileAst(Engine& engine, const Ast& ast, const LocalScope* scope);

}  // namespace tallyra::xbase
