// The "called from a script" context (see scriptcontext.h).
#include "services/scriptcontext.h"

namespace tallyra {

namespace {
// All work runs on the GUI thread; thread_local keeps another thread from
// seeing the GUI thread's context.
thread_local int depth = 0;
}  // namespace

ScriptCall::ScriptCall() noexcept { ++depth; }
ScriptCall::~ScriptCall() { --depth; }
bool ScriptCall::active() noexcept { return depth > 0; }

}  // namespace tallyra
