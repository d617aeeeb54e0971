/*
 * Adapts each shared utility function to the script engine's single calling form. A constant table
 * pairs the upper-case script name with a lambda that reads its arguments through Args, calls the
 * C++ function and wraps the result as a Value. Args follows references and turns absent or
 * wrongly typed arguments into each function's default. Its Message helper carries the validation
 * functions' message variable in and writes it back after the call. findUtilityFunction searches
 * the table by exact name, and the binding* functions give other libraries the same argument
 * reading and write-back.
 */
#include "shell/utilbindings.h"

#include "core/text.h"
#include "shell/utils.h"

namespace tallyra {

namespace {

// Arguments as the functions want them: nil (or absent) falls back to the default.
class Args {
public:
    // Args holds a view of the caller's span, so it must not outlive the arguments it was made
    // from.
    explicit Args(std::span<const Value> args) : args_(args) {}

    const Value& at(std::size_t i) const {
        // A static nil gives a reference that stays valid for any index past the end, so a missing
        // argument reads as nil.
        static const Value nil;
        return i < args_.size() ? args_[i].deref() : nil;
    }
    bool given(std::size_t i) const { return !at(i).isNil(); }
    std::string text(std::size_t i, std::string_view fallback = "") const {
        const Value& v = at(i);
        // Any other kind falls back too: a number passed where text is wanted reads as the
        // fallback, not as its digits.
        return v.isText() ? v.asText() : std::string(fallback);
    }
    int integer(std::size_t i, int fallback) const {
        const Value& v = at(i);
        return v.isNumber() ? static_cast<int>(v.asInteger()) : fallback;
    }
    bool logical(std::size_t i, bool fallback) const {
        const Value& v = at(i);
        return v.isLogical() ? v.asLogical() : fallback;
    }
    std::int32_t day(std::size_t i) const { return at(i).asDay(); }

    // The message variable of the validation functions: read in, written back
    // when passed by reference.
    class Message {
    public:
        Message(const Args& args, std::size_t i) {
            // The cell is taken from the raw argument, before deref, since only a reference
            // argument carries one. A plain value leaves cell_ empty, and nothing is written back.
            if (i < args.args_.size()) cell_ = args.args_[i].refCell();
            const Value& v = args.at(i);
            text_ = v.isText() ? v.asText() : ansi(u8"Error de validación");
        }
        ~Message() {
            // Runs when the lambda's scope ends, after the return value has been built, so the
            // cell receives the text the function left in text_.
            if (cell_) *cell_ = Value::text(text_);
        }
        std::string* get() { return &text_; }

    private:
        std::shared_ptr<Value> cell_;
        std::string text_;
    };

private:
    std::span<const Value> args_;
};

Value date(std::int32_t day) { return Value::date(day); }

const UtilityFunction kFunctions[] = {
    {"CHKNIF",
     [](std::span<const Value> a) {
         Args args(a);
         // The message is the argument at index 1; the check's flag at index 2 defaults to true.
         Args::Message message(args, 1);
         return Value::logical(CHKNIF(args.text(0), message.get(), args.logical(2, true)));
     }},
    {"LETRANIF", [](std::span<const Value> a) { return Value::text(LETRANIF(Args(a).text(0))); }},
    {"ISSTRNUM", [](std::span<const Value> a) { return Value::logical(ISSTRNUM(Args(a).text(0))); }},
    {"CHKBCOCUENTA",
     [](std::span<const Value> a) {
         Args args(a);
         Args::Message message(args, 4);
         return Value::logical(CHKBCOCUENTA(args.text(0), args.text(1), args.text(2), args.text(3), message.get(),
                                            args.logical(5, true)));
     }},
    {"CALCULADC",
     [](std::span<const Value> a) {
         Args args(a);
         return Value::text(CALCULADC(args.text(0), args.text(1), args.text(2)));
     }},
    {"CHKIBAN",
     [](std::span<const Value> a) {
         Args args(a);
         Args::Message message(args, 5);
         return Value::logical(CHKIBAN(args.text(0), args.text(1), args.text(2), args.text(3), args.text(4),
                                       message.get(), args.logical(6, true)));
     }},
    {"IBANDIG",
     [](std::span<const Value> a) {
         Args args(a);
         // The country defaults to "ES" when it is not given as text.
         return Value::text(IBANDIG(args.text(0), args.text(1), args.text(2), args.text(3, "ES")));
     }},
    {"FIRSTDAYYEAR", [](std::span<const Value> a) { return date(FIRSTDAYYEAR(Args(a).at(0))); }},
    {"LASTDAYYEAR", [](std::span<const Value> a) { return date(LASTDAYYEAR(Args(a).at(0))); }},
    {"FORCEYEAR",
     [](std::span<const Value> a) {
         Args args(a);
         // An absent or nil date means today.
         std::int32_t day = args.given(0) ? args.day(0) : todayDay();
         // Without a year there is nothing to move the date to.
         if (!args.at(1).isNumber()) return date(day);
         // The year is used only when it is numeric, so its fallback of 0 is never reached here.
         return date(FORCEYEAR(Value::date(day), args.integer(1, 0)));
     }},
    {"LASTDAY",
     [](std::span<const Value> a) {
         Args args(a);
         return LASTDAY(args.day(0), args.logical(1, false));
     }},
    {"DTOSSEP",
     [](std::span<const Value> a) {
         Args args(a);
         return Value::text(DTOSSEP(args.day(0), args.text(1, "-")));
     }},
    {"ARRAY2STRING",
     [](std::span<const Value> a) {
         Args args(a);
         // ARRAY2STRING and STRING2ARRAY both default the separator to kLineBreak.
         return Value::text(ARRAY2STRING(args.at(0), args.text(1, kLineBreak), args.logical(2, true)));
     }},
    {"STRING2ARRAY",
     [](std::span<const Value> a) {
         Args args(a);
         return STRING2ARRAY(args.text(0), args.text(1, kLineBreak));
     }},
    {"ARRAYCOL",
     [](std::span<const Value> a) {
         Args args(a);
         return ARRAYCOL(args.at(0), args.integer(1, 0));
     }},
    {"ARRAY2HASH",
     [](std::span<const Value> a) {
         Args args(a);
         return ARRAY2HASH(args.at(0), args.at(1));
     }},
    {"AVALUE",
     [](std::span<const Value> a) {
         Args args(a);
         // A nil or absent third argument becomes empty text rather than nil.
         return AVALUE(args.at(0), args.at(1), args.given(2) ? args.at(2) : Value::text(""));
     }},
    {"ATCOUNT",
     [](std::span<const Value> a) {
         Args args(a);
         std::optional<int> limit;
         // The limit is passed only when it is numeric; otherwise ATCOUNT gets no limit at all,
         // not 0.
         if (args.at(2).isNumber()) limit = args.integer(2, 0);
         return ATCOUNT(args.text(0), args.text(1), limit);
     }},
    {"ATNEXT",
     [](std::span<const Value> a) {
         Args args(a);
         // The start position defaults to 1.
         return Value::integer(ATNEXT(args.text(0), args.text(1), args.integer(2, 1)));
     }},
    {"JOIN",
     [](std::span<const Value> a) {
         Args args(a);
         return Value::text(JOIN(args.at(0), args.text(1)));
     }},
    {"TONUMBER", [](std::span<const Value> a) { return TONUMBER(Args(a).at(0)); }},
    {"SMARTPICT",
     [](std::span<const Value> a) {
         Args args(a);
         return Value::text(SMARTPICT(args.integer(0, 4), args.integer(1, 0), args.text(2, "E")));
     }},
    {"MEMOWRIT",
     [](std::span<const Value> a) {
         Args args(a);
         return Value::logical(MEMOWRIT(args.text(0), args.text(1)));
     }},
    {"LISDIR", [](std::span<const Value> a) { return Value::logical(LISDIR(Args(a).text(0))); }},
    {"FILEINFO",
     [](std::span<const Value> a) {
         Args args(a);
         return FILEINFO(args.text(0), args.integer(1, 0));
     }},
    {"FILESIZE", [](std::span<const Value> a) { return FILESIZE(Args(a).text(0)); }},
    {"FILEDATE", [](std::span<const Value> a) { return FILEDATE(Args(a).text(0)); }},
    {"FILETIME", [](std::span<const Value> a) { return FILETIME(Args(a).text(0)); }},
    {"FILEATTR", [](std::span<const Value> a) { return FILEATTR(Args(a).text(0)); }},
};

}  // namespace

// The span covers the whole static table, so it stays valid for the program's life.
std::span<const UtilityFunction> utilityFunctions() { return kFunctions; }

const Value& bindingArg(std::span<const Value> args, std::size_t i) {
    static const Value nil;
    // Works the same as Args::at: a static nil answers any index past the end.
    return i < args.size() ? args[i].deref() : nil;
}

std::string bindingText(std::span<const Value> args, std::size_t i) {
    const Value& v = bindingArg(args, i);
    return v.isText() ? v.asText() : std::string();
}

void bindingReturn(std::span<const Value> args, std::size_t i, Value v) {
    if (i >= args.size()) return;
    // Only a reference argument yields a cell. A value passed plainly is left untouched, and so is
    // an index past the end.
    if (std::shared_ptr<Value> cell = args[i].refCell()) *cell = std::move(v);
}

const UtilityFunction* findUtilityFunction(std::string_view name) {
    // A linear search with an exact, case-sensitive comparison: "chknif" is not found.
    for (const UtilityFunction& f : kFunctions)
        if (f.name == name) return &f;
    return nullptr;
}

}  // namespace tallyra
