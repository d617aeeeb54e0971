// The "called from a script" context. The script binding of the data
// services holds a ScriptCall while it serves a script line's read of one of
// the guarded members (login data, rights, database password, schema
// version, company connection); those members then answer neutral values, so
// script code sees neither credentials nor rights nor the connection. The
// program's own code, also when a script set it going, reads them unguarded.
#pragma once

namespace tallyra {

class ScriptCall {
public:
    ScriptCall() noexcept;
    ~ScriptCall();
    ScriptCall(const ScriptCall&) = delete;
    ScriptCall& operator=(const ScriptCall&) = delete;

    // True while any ScriptCall is alive on this thread.
    static bool active() noexcept;
};

}  // namespace tallyra
