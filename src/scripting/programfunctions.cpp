/*
 * Registers the program's own functions on a script engine and keeps the console that QOUT, QQOUT
 * and SCROLL write to. A registry of live consoles lets setScriptConsole refuse a pointer to a
 * console that is already gone, and a console's destructor uninstalls itself. Utility functions
 * that name a file in their first argument are wrapped so that they consult the engine's
 * fileAccessCheck before running, and they carry the matching capability flag. programScripts
 * builds one shared engine and runtime the first time it is asked.
 */
#include "scripting/programfunctions.h"

#include <openssl/evp.h>

#include <cstdint>
#include <set>

#include "banks/banksbindings.h"
#include "masterdata/masterdatabindings.h"
#include "portfolio/bancoexport.h"
#include "scripting/scrdataset.h"
#include "scripting/scriptdialogs.h"
#include "scripting/scrmail.h"
#include "scripting/scrreport.h"
#include "scripting/tscript.h"
#include "services/cuentas.h"
#include "shell/utilbindings.h"
#include "taxreturns/taeatrecord.h"
#include "xbase/library.h"

namespace tallyra::scripting {

namespace {
// The installed target; null means console output is dropped.
ScriptConsole* console = nullptr;
// Holds every ScriptConsole that currently exists: the constructor inserts it and the destructor
// erases it.
std::set<const ScriptConsole*>& liveConsoles() {
    static std::set<const ScriptConsole*> live;
    return live;
}

// The arguments as passed, references included (so functions can write back).
std::vector<Value> rawArgs(xbase::Args& a) {
    // Uses raw() rather than the dereferencing accessors, so a by-reference argument reaches the
    // called function still as a reference.
    std::vector<Value> args;
    args.reserve(static_cast<std::size_t>(a.count()));
    for (int i = 0; i < a.count(); ++i) args.push_back(a.raw(i));
    return args;
}
}  // namespace

// Registers the new console as live, so it can be installed.
ScriptConsole::ScriptConsole() { liveConsoles().insert(this); }

// Uninstalls itself if it is the current target, so scriptConsole() never answers a destroyed
// console.
ScriptConsole::~ScriptConsole() {
    liveConsoles().erase(this);
    if (console == this) console = nullptr;
}

// Answers the previous target. A null pointer, or a pointer not in the live set, leaves no console
// installed.
ScriptConsole* setScriptConsole(ScriptConsole* c) {
    ScriptConsole* prev = console;
    console = c && liveConsoles().count(c) ? c : nullptr;
    return prev;
}

ScriptConsole* scriptConsole() { return console; }

// Dereferences first, so a variable passed by reference prints its target rather than the
// reference.
std::string consoleText(xbase::Engine& e, const Value& vr) {
    const Value& v = vr.deref();
    switch (v.type()) {
    case ValueType::Nil: return {};
    case ValueType::Text: return v.asText();
    case ValueType::Number:
    case ValueType::Date:
    case ValueType::Timestamp: return xbase::plainText(e, v);
    case ValueType::Logical: return v.asLogical() ? ".T." : ".F.";
    default: return xbase::literalForm(e, v);
    }
}

namespace {
// "? a, b": every argument, separated by a blank.
std::string consoleLine(xbase::Args& a) {
    // Collects the pieces through the engine's TextOut under the calling function's name, with one
    // blank before every argument except the first.
    xbase::TextOut out(a.engine(), a.name());
    for (int i = 0; i < a.count(); ++i) {
        if (i) out.add(' ');
        out.add(consoleText(a.engine(), a[i]));
    }
    return out.take();
}
}  // namespace

// Each function does nothing when no console is installed. QOUT appends CRLF, QQOUT adds no line
// end, and SCROLL ignores its arguments and clears.
void registerConsoleFunctions(xbase::Engine& e) {
    e.registerFunction("QOUT", [](xbase::Args& a) -> Value {
        if (console) console->write(consoleLine(a) + "\r\n");
        return Value();
    });
    e.registerFunction("QQOUT", [](xbase::Args& a) -> Value {
        if (console) console->write(consoleLine(a));
        return Value();
    });
    e.registerFunction("SCROLL", [](xbase::Args&) -> Value {
        if (console) console->clear();
        return Value();
    });
}

// Wraps each utility function so it asks the engine's file check before running. Other groups are
// registered straight through, and some get an adaptor for their result type.
void registerProgramFunctions(xbase::Engine& e) {
    // Functions that read or write a file named by their first argument; they
    // ask the engine's file check like the run-time file functions do.
    static const std::set<std::string_view> reads = {"LISDIR", "FILEINFO", "FILESIZE", "FILEDATE", "FILETIME", "FILEATTR"};
    static const std::set<std::string_view> writes = {"MEMOWRIT"};
    // The flag follows the function's role: write wins over read, so MEMOWRIT gets kWritesFiles,
    // FILESIZE gets kReadsFiles and functions in neither set get no flag.
    auto utility = [&e](const UtilityFunction& f, bool r, bool w) {
        auto call = f.call;
        unsigned flags = w ? xbase::kWritesFiles : r ? xbase::kReadsFiles : 0u;
        e.registerFunction(f.name, [call, r, w](xbase::Args& a) -> Value {
            std::vector<Value> args = rawArgs(a);
            // The check runs only when the engine has one installed; without it every call goes
            // straight through.
            if ((r || w) && a.engine().fileAccessCheck) {
                // A non-text first argument becomes an empty path, which pathInside never accepts,
                // so a restricted check refuses it.
                std::string path = a.isText(0) ? a.text(0) : std::string();
                // Refused: the answer for a file that is not there.
                if (!a.engine().fileAccessCheck(path, w)) return w ? Value::logical(false) : call({});
            }
            return call(args);
        }, flags);
    };
    // Sorts each utility function into reader, writer or neither by looking up its name in the two
    // sets.
    for (const UtilityFunction& f : utilityFunctions()) utility(f, reads.count(f.name) > 0, writes.count(f.name) > 0);
    // The Norma 43 reader.
    for (const UtilityFunction& f : banksFunctions()) utility(f, banksFunctionReadsFile(f.name), false);
    // The master-data lookups and checks; a third party's row reaches the
    // script as a record object, nothing as NIL.
    for (const UtilityFunction& f : masterdataFunctions()) {
        // The master-data lookups touch no files, so they are registered without capability flags
        // or a file check.
        auto call = f.call;
        e.registerFunction(f.name, [call](xbase::Args& a) -> Value {
            return call(rawArgs(a));
        });
    }
    for (const RecordFunction& f : masterdataRecordFunctions()) {
        auto call = f.call;
        e.registerFunction(f.name, [call](xbase::Args& a) -> Value {
            Record r = call(rawArgs(a));
            // An empty record becomes NIL; otherwise the names and values are copied into a new
            // ScrRecord object.
            if (r.empty()) return Value();
            return Value::object(std::make_shared<ScrRecord>(r.names(), r.values()));
        });
    }
    // The data services' module functions.
    e.registerFunction("FORMATCUENTA", [](xbase::Args& a) -> Value {
        // A non-text argument is passed on as an empty text.
        return Value::text(FORMATCUENTA(a.isText(0) ? a.text(0) : std::string()));
    });
    e.registerFunction("GETTIPO", [](xbase::Args& a) -> Value {
        return Value::text(GETTIPO(a.isText(0) ? a.text(0) : std::string()));
    });
    e.registerFunction("ATOTAL", [](xbase::Args& a) -> Value {
        // The second argument defaults to 0 when omitted.
        return Value::number(ATOTAL(a[0], static_cast<int>(a.integer(1, 0))));
    });
    // Digests of a text: lower-case hexadecimal, or the raw bytes with lRaw.
    auto digest = [](const EVP_MD* (*md)()) {
        return [md](xbase::Args& a) -> Value {
            std::string data = a.isText(0) ? a.text(0) : std::string();
            unsigned char out[EVP_MAX_MD_SIZE];
            unsigned int len = 0;
            // A failed digest answers an empty text.
            if (EVP_Digest(data.data(), data.size(), out, &len, md(), nullptr) != 1) return Value::text("");
            // When the second argument is .T., the bytes are answered as they are, len of them.
            if (a.logical(1, false)) return Value::text(std::string(reinterpret_cast<char*>(out), len));
            static const char hex[] = "0123456789abcdef";
            std::string text;
            // Writes two hex digits per byte, high half first: a byte 0xAB becomes "ab".
            for (unsigned int i = 0; i < len; ++i) {
                text += hex[out[i] >> 4];
                text += hex[out[i] & 15];
            }
            return Value::text(std::move(text));
        };
    };
    e.registerFunction("HB_MD5", digest(EVP_md5));
    e.registerFunction("HB_SHA1", digest(EVP_sha1));
    e.registerFunction("HB_SHA256", digest(EVP_sha256));
    // CRC-32 (the one zip files use), continuing from nStart when given.
    e.registerFunction("HB_CRC32", [](xbase::Args& a) -> Value {
        // The running value starts as the complement of nStart, so the default 0 begins at
        // 0xFFFFFFFF. Passing a previous result as nStart continues the checksum over more text.
        std::uint32_t crc = ~static_cast<std::uint32_t>(a.integer(1, 0));
        if (a.isText(0))
            for (char c : a.text(0)) {
                crc ^= static_cast<unsigned char>(c);
                // `0u - (crc & 1u)` is all ones when the low bit is set and zero otherwise, so the
                // polynomial is XORed in without a branch.
                for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
            }
        // The final complement is masked to 32 bits, so the answer is never negative.
        return Value::integer(static_cast<long long>(~crc & 0xFFFFFFFFu));
    });
    // The tax agency's character rules, for the models' export scripts.
    e.registerFunction("AEATFORMAT", [](xbase::Args& a) -> Value {
        return Value::text(AEATFORMAT(a.isText(0) ? a.text(0) : std::string()));
    });
    // The bank files' field formatting (Norma 34-14): a number that does
    // not fit its width answers "".
    e.registerFunction("NTOB", [](xbase::Args& a) -> Value {
        // Passes the value and two integer arguments (both default 0) to NTOB; the width handling
        // and its "" answer belong to NTOB.
        return Value::text(NTOB(a[0], static_cast<int>(a.integer(1, 0)), static_cast<int>(a.integer(2, 0))));
    });
    e.registerFunction("DTOB", [](xbase::Args& a) -> Value { return Value::text(DTOB(a[0])); });
    e.registerFunction("CTOB", [](xbase::Args& a) -> Value { return Value::text(CTOB(a[0])); });
    // Registers dialogs, mail and reports last, on the same engine.
    registerDialogFunctions(e);
    registerMailFunctions(e);
    registerReportFunctions(e);
}

// The function-local statics are built once, on the first call, in order: the engine, then its
// console and program functions, then the runtime on that engine. No profile is applied here;
// callers apply one per compile or run.
ScriptRuntime& programScripts() {
    static xbase::Engine engine;
    static bool ready = [] {
        registerConsoleFunctions(engine);
        registerProgramFunctions(engine);
        return true;
    }();
    static ScriptRuntime runtime(engine);
    (void)ready;
    return runtime;
}

}  // namespace tallyra::scripting
