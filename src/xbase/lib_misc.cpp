// General functions of the run-time library: types, Empty, Eval, Set, Type,
// the error protocol (ErrorNew, Break, ErrorBlock, NetErr), and the literal
// form of values the developer tools print.
#include <cmath>

#include "core/hashdata.h"
#include "core/picture.h"
#include "core/runinfo.h"
#include "core/text.h"
#include "xbase/engine.h"
#include "xbase/errors.h"
#include "xbase/library.h"
#include "xbase/nodes.h"
#include "xbase/operators.h"

namespace tallyra::xbase {

namespace {

// EMPTY() is decided by type. NIL, .F., zero, a text of only blanks, tabs, CR or LF ("" included),
// an empty date, a timestamp with an empty day and zero milliseconds, and an array or hash with no
// items are empty. Blocks, objects and any other type never are.
bool isEmpty(const Value& v) {
    switch (v.type()) {
    case ValueType::Nil: return true;
    case ValueType::Logical: return !v.asLogical();
    case ValueType::Number: return v.asNumber() == 0;
    case ValueType::Text: return v.asText().find_first_not_of(" \t\r\n") == std::string::npos;
    case ValueType::Date: return v.isEmptyDate();
    case ValueType::Timestamp: return v.asDay() == kEmptyDay && v.asMillis() == 0;
    case ValueType::Array: return v.items().empty();
    case ValueType::Hash: return v.hashData()->empty();
    default: return false;
    }
}

// The classic Set() numbers that the engine honours.
enum SetId { kExact = 1, kFixed = 2, kDecimals = 3, kDateFormat = 4, kEpoch = 5, kCentury = 1000 };

// A number is cut to an int and used as given, so Set(3) selects kDecimals and an unknown number
// reaches setValue's default case. A name is matched case-blind, with "DATE" accepted for
// "DATEFORMAT". Anything else gives 0, which setValue answers with NIL.
int setIdOf(const Value& v) {
    if (v.isNumber()) return static_cast<int>(v.asNumber());
    if (!v.isText()) return 0;
    std::string n = upperAscii(v.asText());
    if (n == "EXACT") return kExact;
    if (n == "FIXED") return kFixed;
    if (n == "DECIMALS") return kDecimals;
    if (n == "DATEFORMAT" || n == "DATE") return kDateFormat;
    if (n == "EPOCH") return kEpoch;
    if (n == "CENTURY") return kCentury;
    return 0;
}

// A logical is taken as is, and "ON"/"OFF" are read in any case. Any other value (NIL, a number,
// "YES") returns the current setting, so a wrong argument changes nothing instead of raising an
// error.
bool onOff(const Value& v, bool current) {
    if (v.isLogical()) return v.asLogical();
    if (v.isText()) {
        std::string t = upperAscii(v.asText());
        if (t == "ON") return true;
        if (t == "OFF") return false;
    }
    return current;
}

// Keeps the date format in step with the century flag. Turning it on doubles the first "yy" when
// no "yyyy" exists ("dd/mm/yy" becomes "dd/mm/yyyy"). Turning it off erases two characters of the
// first "yyyy". The search runs on a lowered copy but edits the original, so "DD/MM/YY" keeps its
// case. A format with no year is left as it is while the flag still changes.
void applyCentury(Settings& s, bool on) {
    std::string& f = s.date.format;
    std::string lower = lowerAscii(f);
    std::size_t y4 = lower.find("yyyy");
    if (on && y4 == std::string::npos) {
        std::size_t y2 = lower.find("yy");
        if (y2 != std::string::npos) f.insert(y2, "yy");
    } else if (!on && y4 != std::string::npos) {
        f.erase(y4, 2);
    }
    s.century = on;
}

// Set(id[, new]) returns the setting in force before the call. A change is asked for by the
// argument count, not by a[1] being NIL, so Set("EXACT", NIL) still counts as a change request,
// which onOff then ignores. Unknown ids return NIL and change nothing.
Value setValue(Args& a) {
    Settings& s = a.engine().settings();
    int id = setIdOf(a[0]);
    bool change = a.count() > 1;
    const Value& nv = a[1];
    switch (id) {
    case kExact: {
        Value old = Value::logical(s.exact);
        if (change) s.exact = onOff(nv, s.exact);
        return old;
    }
    case kFixed: {
        Value old = Value::logical(s.fixed);
        if (change) s.fixed = onOff(nv, s.fixed);
        return old;
    }
    case kDecimals: {
        Value old = Value::integer(s.decimals);
        // A negative DECIMALS is clamped to 0. A non-number leaves the setting unchanged, and the
        // old value is still returned.
        if (change && nv.isNumber()) s.decimals = std::max(0, static_cast<int>(nv.asNumber()));
        return old;
    }
    case kDateFormat: {
        Value old = Value::text(s.date.format);
        if (change && nv.isText()) {
            s.date.format = nv.asText();
            // A format set directly recomputes the century flag from whether it holds "yyyy" in
            // any case, so Set("DATEFORMAT", "dd.mm.yyyy") turns the century on.
            s.century = lowerAscii(nv.asText()).find("yyyy") != std::string::npos;
        }
        return old;
    }
    case kEpoch: {
        Value old = Value::integer(s.date.epoch);
        if (change && nv.isNumber()) s.date.epoch = static_cast<int>(nv.asNumber());
        return old;
    }
    case kCentury: {
        Value old = Value::logical(s.century);
        // Goes through applyCentury so the year in the date format is widened or narrowed along
        // with the flag.
        if (change) applyCentury(s, onOff(nv, s.century));
        return old;
    }
    default:
        return Value();
    }
}

// Evaluates without the program's error block: any error but a division by
// zero (which yields 0 everywhere) ends the evaluation.
class QuietErrors {
public:
    // The constructor saves the engine's error block and installs a native one, and the destructor
    // puts the saved block back on every exit, exceptions included. The native block answers a
    // division by zero with 0 so evaluation goes on. It rethrows any other error object as a
    // RuntimeError and turns a call without one into a BreakSignal, so both land in typeOf's catch
    // handlers.
    explicit QuietErrors(Engine& e) : e_(e), saved_(e.errorBlock()) {
        e.setErrorBlock(nativeBlock([](const Value* args, std::size_t n) -> Value {
            auto info = n ? errorOf(args[0]) : nullptr;
            if (info && info->genCode == gencode::ZeroDiv) return Value::integer(0);
            if (info) throw RuntimeError(info);
            throw BreakSignal(Value());
        }));
    }
    ~QuietErrors() { e_.setErrorBlock(saved_); }

private:
    Engine& e_;
    Value saved_;
};

// Gives TYPE()'s answer for an expression text. It returns "UE" when compiling throws, and "UI"
// when the compiled expression reports callsUnknown(), which is checked before anything is
// evaluated. It returns "U" when evaluation throws, and otherwise the type letter of the result.
std::string typeOf(Engine& e, const std::string& text) {
    Engine::Depth depth(e);
    std::shared_ptr<const Expression> expr;
    try {
        expr = e.compileCached(text);
    } catch (const RuntimeError&) {
        return "UE";
    }
    if (expr->callsUnknown()) return "UI";
    try {
        // The guard lives inside the try, so the program's own error block is back in place before
        // either catch handler runs.
        QuietErrors quiet(e);
        Value v = e.eval(*expr);
        return std::string(1, v.typeLetter());
    } catch (const RuntimeError&) {
        return "U";
    } catch (const BreakSignal&) {
        return "U";
    }
}

// Writes a value as literal text, following a reference first. Numbers use the Str form without
// leading blanks, and dates and timestamps use plainText. Arrays and hashes recurse with depth +
// 1, and any container reached past depth 8 prints "{...}", so even an array that contains itself
// ends.
void literal(Engine& e, TextOut& out, const Value& vr, int depth) {
    const Value& v = vr.deref();
    switch (v.type()) {
    case ValueType::Nil: out.add("NIL"); break;
    case ValueType::Logical: out.add(v.asLogical() ? ".T." : ".F."); break;
    case ValueType::Number: {
        std::string s = strOf(e, v);
        std::size_t b = s.find_first_not_of(' ');
        out.add(b == std::string::npos ? s : s.substr(b));
        break;
    }
    case ValueType::Text: {
        const std::string& t = v.asText();
        // Picks the first delimiter the text does not contain. `abc` gets "abc", `say "hi"` gets
        // 'say "hi"', and a text holding both quote kinds is wrapped in [ and ].
        char q = t.find('"') == std::string::npos ? '"' : t.find('\'') == std::string::npos ? '\'' : '[';
        out.add(q);
        out.add(t);
        out.add(q == '[' ? ']' : q);
        break;
    }
    case ValueType::Date:
    case ValueType::Timestamp: out.add(plainText(e, v)); break;
    case ValueType::Array: {
        if (depth > 8) {
            out.add("{...}");
            break;
        }
        out.add('{');
        for (std::size_t i = 0; i < v.items().size(); ++i) {
            if (i) out.add(", ");
            literal(e, out, v.items()[i], depth + 1);
        }
        out.add('}');
        break;
    }
    case ValueType::Hash: {
        const auto& items = v.hashData()->pairs();
        // An empty hash prints "{=>}" at any depth, which keeps it apart from an empty array's
        // "{}".
        if (items.empty()) {
            out.add("{=>}");
            break;
        }
        if (depth > 8) {
            out.add("{...}");
            break;
        }
        out.add('{');
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i) out.add(", ");
            literal(e, out, items[i].first, depth + 1);
            out.add(" => ");
            literal(e, out, items[i].second, depth + 1);
        }
        out.add('}');
        break;
    }
    case ValueType::Block: out.add("{|| ... }"); break;
    case ValueType::Object: out.add("<object " + v.asObject()->className() + ">"); break;
    default: out.add("?"); break;
    }
}

}  // namespace

// Builds the literal into a TextOut, starting at depth 0, and hands back the collected text.
std::string literalForm(Engine& e, const Value& v) {
    TextOut out(e, "LITERAL");
    literal(e, out, v, 0);
    return out.take();
}

void registerMiscFunctions(Engine& e) {
    e.registerFunction("VALTYPE", [](Args& a) -> Value { return Value::text(std::string(1, a[0].typeLetter())); });
    e.registerFunction("EMPTY", [](Args& a) -> Value { return Value::logical(isEmpty(a[0])); });
    // A non-block first argument raises a NoMethod error that carries every argument, and whatever
    // raise returns becomes Eval's result. Otherwise, slots 1 and on are passed to the block,
    // since slot 0 is the block itself.
    e.registerFunction("EVAL", [](Args& a) -> Value {
        if (!a.isBlock(0)) {
            std::vector<Value> args;
            for (int i = 0; i < a.count(); ++i) args.push_back(a[i]);
            return a.engine().raise(baseError(gencode::NoMethod, subcode::NoMethod, "EVAL", std::move(args)));
        }
        // By-reference arguments reach the block as references.
        std::vector<Value> args;
        for (int i = 1; i < a.count(); ++i) args.push_back(a.raw(i));
        return a.engine().evalBlock(a[0], args.data(), args.size());
    });
    e.registerFunction("SET", setValue);
    // Works like Set with the century id, but any first argument asks for a change. The old flag
    // is returned.
    e.registerFunction("__SETCENTURY", [](Args& a) -> Value {
        Settings& s = a.engine().settings();
        Value old = Value::logical(s.century);
        if (a.count() > 0) applyCentury(s, onOff(a[0], s.century));
        return old;
    });
    e.registerFunction("TYPE", [](Args& a) -> Value {
        // Only a text is accepted; anything else returns the argument error.
        if (!a.isText(0)) return a.argError(1121);
        return Value::text(typeOf(a.engine(), a.text(0)));
    });
    // Fields are taken by position: subsystem, general code, subcode, operation, description and
    // an array of arguments. Each is copied only when its argument has the expected type, and the
    // others keep ErrorInfo's initial values.
    e.registerFunction("ERRORNEW", [](Args& a) -> Value {
        auto info = std::make_shared<ErrorInfo>();
        if (a.isText(0)) info->subSystem = a.text(0);
        if (a.isNumber(1)) info->genCode = static_cast<int>(a.integer(1));
        if (a.isNumber(2)) info->subCode = static_cast<int>(a.integer(2));
        if (a.isText(3)) info->operation = a.text(3);
        if (a.isText(4)) info->description = a.text(4);
        if (a.isArray(5)) info->args = a[5].items();
        return errorValue(std::move(info));
    });
    // An error object is thrown again as a RuntimeError. Any other value, NIL included, is thrown
    // inside a BreakSignal. Neither path returns.
    e.registerFunction("BREAK", [](Args& a) -> Value {
        if (auto info = errorOf(a[0])) throw RuntimeError(info);
        throw BreakSignal(a[0]);
    });
    // Always returns the block in force before the call. Only a block argument replaces it, so
    // ErrorBlock() and ErrorBlock(NIL) just read it.
    e.registerFunction("ERRORBLOCK", [](Args& a) -> Value {
        Value old = a.engine().errorBlock();
        if (a.isBlock(0)) a.engine().setErrorBlock(a[0]);
        return old;
    });
    // Reads the engine's network-error flag and replaces it only when a logical is given.
    e.registerFunction("NETERR", [](Args& a) -> Value {
        bool old = a.engine().netErr;
        if (a.isLogical(0)) a.engine().netErr = a.logical(0);
        return Value::logical(old);
    });
    // RELEASE a, b: a public is released; a private keeps existing as NIL
    // (its procedure still owns it).
    e.registerFunction("__MVXRELEASE", [](Args& a) -> Value {
        for (int i = 0; i < a.count(); ++i) {
            if (!a.isText(i)) continue;
            std::string list = a.text(i);
            std::size_t p = 0;
            // Testing p <= size lets the piece after the last comma be read. For "a,b", the first
            // pass takes "a" and sets p to 2. The second finds no comma, takes "b" and sets p to
            // 4, past the size of 3, which ends the loop.
            while (p <= list.size()) {
                std::size_t c = list.find(',', p);
                std::string name = list.substr(p, c == std::string::npos ? std::string::npos : c - p);
                p = c == std::string::npos ? list.size() + 1 : c + 1;
                std::size_t b = name.find_first_not_of(' ');
                if (b == std::string::npos) continue;
                // Blanks around a name are dropped, so "a, b ,,c" releases a, b and c, and the
                // empty piece between the commas is skipped at the line above.
                name = name.substr(b, name.find_last_not_of(' ') - b + 1);
                Symbol* s = a.engine().symbols().find(name);
                if (!s || !s->top) continue;
                if (s->top->isPublic) a.engine().variables().releasePublic(s);
                else storageOf(s->top->value) = Value();
            }
        }
        return Value();
    });
    // RELEASE ALL [LIKE | EXCEPT mask]: the privates of the running procedure.
    e.registerFunction("__MVRELEASE", [](Args& a) -> Value {
        // The mask defaults to "*" and is upper-cased. `like` defaults to .T. A private is cleared
        // when its match result equals `like`: LIKE clears the names that match, and EXCEPT (like
        // .F.) clears the rest.
        std::string mask = a.isText(0) ? upperAscii(a.text(0)) : "*";
        bool like = a.logical(1, true);
        DynamicVariables& v = a.engine().variables();
        for (Binding* b : v.privatesFrom(v.level())) {
            bool m = wildcardMatch(mask, b->symbol->name);
            // The binding's value is set to NIL; the binding itself stays.
            if (m == like) storageOf(b->value) = Value();
        }
        return Value();
    });
    // SET DATE <country>: the four-digit form while SET CENTURY is on.
    e.registerFunction("_DFSET", [](Args& a) -> Value {
        Settings& s = a.engine().settings();
        // The first argument is the four-digit-year format and the second the two-digit one,
        // chosen by the current century flag. A non-text choice leaves the format unchanged, and
        // the flag itself is never touched here.
        const Value& f = s.century ? a[0] : a[1];
        if (f.isText()) s.date.format = f.asText();
        return Value();
    });
    // The procedures running (level 0 the innermost): the script run time
    // installs what it knows; outside a script there is none.
    e.registerFunction("PROCNAME", [](Args& a) -> Value {
        // The level defaults to 0.
        return Value::text(runInfo().procName(static_cast<int>(a.integer(0, 0))));
    });
    e.registerFunction("PROCLINE", [](Args& a) -> Value {
        return Value::integer(runInfo().procLine(static_cast<int>(a.integer(0, 0))));
    });
    // Descend(x): a key that sorts the other way round (texts byte by byte,
    // numbers negated, dates as a number, logicals inverted).
    e.registerFunction("DESCEND", [](Args& a) -> Value {
        const Value& v = a[0];
        switch (v.type()) {
        case ValueType::Text: {
            std::string s = v.asText();
            for (char& c : s) c = static_cast<char>((256 - static_cast<unsigned char>(c)) & 0xFF);
            return Value::text(std::move(s));
        }
        case ValueType::Number: return negatedNumber(v);
        case ValueType::Date:
        case ValueType::Timestamp: return Value::integer(5231808LL - (static_cast<long long>(v.asDay()) + 2415019));
        case ValueType::Logical: return Value::logical(!v.asLogical());
        default: return Value();
        }
    });
    // hb_DefaultValue(x, xDefault): x when it is of xDefault's kind, else xDefault.
    e.registerFunction("HB_DEFAULTVALUE", [](Args& a) -> Value {
        // hb_DefaultValue(NIL, 10) gives 10 and hb_DefaultValue(5, 10) gives 5. Types are compared
        // exactly, so a date never counts as the kind of a timestamp.
        return a[0].type() == a[1].type() ? a[0] : a[1];
    });
    // hb_Default(@x, xDefault): x takes xDefault unless it is of its kind.
    e.registerFunction("HB_DEFAULT", [](Args& a) -> Value {
        // The default is stored into the first argument through setRef, and the function itself
        // returns NIL.
        if (a[0].type() != a[1].type()) a.setRef(0, a[1]);
        return Value();
    });
    e.registerFunction("HB_ISEVALITEM", [](Args& a) -> Value { return Value::logical(a[0].isBlock()); });
    // hb_ExecFromArray(cFunction | bBlock, [aArguments]) or
    // hb_ExecFromArray({cFunction | bBlock, arguments...}).
    e.registerFunction("HB_EXECFROMARRAY", [](Args& a) -> Value {
        Value target = a[0];
        std::vector<Value> args;
        if (target.isArray()) {
            const auto& items = target.items();
            // The array form needs at least the target. An empty array is an argument error.
            if (items.empty()) return a.argError(1099);
            args.assign(items.begin() + 1, items.end());
            // The first item is dereferenced because array items can hold references; the items
            // after it become the arguments.
            target = items.front().deref();
        } else if (a.isArray(1)) {
            args = a[1].items();
        }
        if (target.isBlock()) return a.engine().evalBlock(target, args.data(), args.size());
        if (!target.isText()) return a.argError(1099);
        Engine& e = a.engine();
        // A function name is called by pushing the arguments onto the engine's stack. Pop resets
        // the top to `mark` on every exit, a throwing call included, so no arguments are left
        // behind.
        Value* mark = e.stackTop();
        struct Pop {
            Engine& e;
            Value* m;
            ~Pop() { e.popTo(m); }
        } pop{e, mark};
        Value* base = e.push(static_cast<int>(args.size()));
        for (std::size_t i = 0; i < args.size(); ++i) base[i] = args[i];
        // The name is upper-cased before lookup.
        return e.call(e.symbol(upperAscii(target.asText())), base, static_cast<int>(args.size()));
    });
    // Each test compares the exact ValueType. HB_ISSTRING and HB_ISCHAR are the same test, and
    // HB_ISDATE is .F. for a timestamp.
    auto isType = [](ValueType t) {
        return [t](Args& a) -> Value { return Value::logical(a[0].type() == t); };
    };
    e.registerFunction("HB_ISNIL", isType(ValueType::Nil));
    e.registerFunction("HB_ISNUMERIC", isType(ValueType::Number));
    e.registerFunction("HB_ISSTRING", isType(ValueType::Text));
    e.registerFunction("HB_ISCHAR", isType(ValueType::Text));
    e.registerFunction("HB_ISDATE", isType(ValueType::Date));
    e.registerFunction("HB_ISLOGICAL", isType(ValueType::Logical));
    e.registerFunction("HB_ISARRAY", isType(ValueType::Array));
    e.registerFunction("HB_ISHASH", isType(ValueType::Hash));
    e.registerFunction("HB_ISOBJECT", isType(ValueType::Object));
    e.registerFunction("HB_ISBLOCK", isType(ValueType::Block));
    e.registerFunction("HB_ISTIMESTAMP", isType(ValueType::Timestamp));
}

// Installs every family of run-time functions on the engine, in the order shown.
void registerRuntimeLibrary(Engine& e) {
    registerStringFunctions(e);
    registerNumberFunctions(e);
    registerDateFunctions(e);
    registerArrayFunctions(e);
    registerHashFunctions(e);
    registerFileFunctions(e);
    registerMiscFunctions(e);
    registerConversionFunctions(e);
}

}  // namespace tallyra::xbase
