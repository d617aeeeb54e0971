/*
 * Registers the dialog functions scripts call and keeps the single ScriptDialogs that several of
 * them forward to. The message boxes go straight to the installed Interaction. MSGINPUT, MSGARRAY,
 * MSGDATASET and the window classes call members of the installed ScriptDialogs, which
 * setScriptDialogs replaces and scriptRunEnded uses at the end of a run. Each function reads
 * installed() when it is called, not when it is registered, so windows installed after
 * registration still take effect. When a member is empty, the prompts answer .F. or 0 and the
 * window classes raise an error.
 */
#include "scripting/scriptdialogs.h"

#include "core/error.h"
#include "core/interaction.h"
#include "core/text.h"
#include "scripting/programfunctions.h"
#include "scripting/scrdataset.h"
#include "shell/pagefuncs.h"

namespace tallyra::scripting {

namespace {

// A function-local static, built on first use, so registering the functions and installing the
// windows may happen in either order.
ScriptDialogs& installed() {
    static ScriptDialogs d;
    return d;
}

// A message may be any value: shown as the console shows it.
std::string messageText(xbase::Args& a, int i) {
    // Text arguments pass unchanged. Any other value goes through consoleText, as "?" would print
    // it, so MSGINFO(123) shows the number as text.
    return a.isText(i) ? a.text(i) : consoleText(a.engine(), a[i]);
}
// A title that is not text becomes the empty string.
std::string titleText(xbase::Args& a, int i) { return a.isText(i) ? a.text(i) : std::string(); }

}  // namespace

ScriptDialogs setScriptDialogs(ScriptDialogs dialogs) {
    // The old members are moved out before the new ones go in, and they are returned so a caller
    // can put them back later.
    ScriptDialogs previous = std::move(installed());
    installed() = std::move(dialogs);
    return previous;
}

void scriptRunEnded() {
    // runEnded may be empty, and then ending a run does nothing here.
    if (installed().runEnded) installed().runEnded();
}

void registerDialogFunctions(xbase::Engine& e) {
    // Each window class gets its own script function. The name is captured by value, so every
    // lambda keeps its own copy after the loop moves on.
    for (const char* cls : kWindowClasses) {
        std::string name = cls;
        e.registerFunction(name, [name](xbase::Args& a) -> Value {
            // This is checked on every call, so a class called before any windows are installed
            // raises this error rather than building an object.
            if (!installed().newWindow) {
                ErrorInfo err;
                err.genCode = gencode::NoFunc;
                err.subSystem = "TALLYRA";
                err.severity = ErrorSeverity::Error;
                err.description = ansi(u8"No hay ventanas en esta sesión");
                err.operation = name;
                // The error names the class that was called in its operation, for example "TFORM".
                throw RuntimeError(std::move(err));
            }
            return installed().newWindow(name, a);
        });
    }
    // The message boxes: (xText, [cTitle]); the questions answer a logical.
    e.registerFunction("MSGINFO", [](xbase::Args& a) -> Value {
        interaction().info(messageText(a, 0), titleText(a, 1));
        return Value();
    });
    e.registerFunction("MSGALERT", [](xbase::Args& a) -> Value {
        interaction().warning(messageText(a, 0), titleText(a, 1));
        return Value();
    });
    e.registerFunction("MSGSTOP", [](xbase::Args& a) -> Value {
        interaction().stop(messageText(a, 0), titleText(a, 1));
        return Value();
    });
    e.registerFunction("MSGYESNO", [](xbase::Args& a) -> Value {
        return Value::logical(interaction().yesNo(messageText(a, 0), titleText(a, 1)));
    });
    e.registerFunction("MSGNOYES", [](xbase::Args& a) -> Value {
        return Value::logical(interaction().noYes(messageText(a, 0), titleText(a, 1)));
    });
    e.registerFunction("MSGRETRYCANCEL", [](xbase::Args& a) -> Value {
        return Value::logical(interaction().retryCancel(messageText(a, 0), titleText(a, 1)));
    });
    // MSGINPUT([cPrompt], [cTitle], @xValue, [cImage], [cPicture]): the
    // value (or {value, minimum, maximum}) is written back when accepted.
    e.registerFunction("MSGINPUT", [](xbase::Args& a) -> Value {
        // With no prompt installed the answer is .F. and the variable passed by reference keeps
        // its value.
        if (!installed().msgInput) return Value::logical(false);
        // An array is shared: its first element receives the value in place.
        Value value = a[2];
        // The prompt and picture have defaults when they are not text. MSGINPUT(, , @n) shows
        // "Introduzca un valor" with the picture "@E 999,999.99".
        bool ok = installed().msgInput(value, a.isText(0) ? a.text(0) : std::string("Introduzca un valor"),
                                       titleText(a, 1), titleText(a, 3),
                                       a.isText(4) ? a.text(4) : std::string("@E 999,999.99"));
        // An array value has already received the answer in its first element, so only a plain
        // value is written back through the reference, and only when the prompt was accepted.
        if (ok && !value.isArray()) a.setRef(2, value);
        return Value::logical(ok);
    });
    e.registerFunction("MSGEDITVALID", [](xbase::Args& a) -> Value {
        // The three arguments pass through unchanged, and the result is wrapped as a logical.
        return Value::logical(MSGEDITVALID(a[0], a[1], a[2]));
    });
    // MSGARRAY(aRows, [aTitles], [cTitle], [lReadOnly]): the chosen row or 0.
    e.registerFunction("MSGARRAY", [](xbase::Args& a) -> Value {
        std::vector<std::string> titles;
        // Titles that are not text become empty strings, so each title stays at the position of
        // its column.
        if (a.isArray(1))
            for (const Value& t : a[1].items()) titles.push_back(t.deref().isText() ? t.deref().asText() : std::string());
        const Value& rows = a[0];
        // A missing, non-array or empty first argument shows this message even when no grid is
        // installed, and answers 0.
        if (!rows.isArray() || rows.items().empty()) {
            interaction().info("Matriz sin datos, imposible continuar", "");
            return Value::integer(0);
        }
        // With no grid installed the answer is 0, the same as no row being chosen.
        if (!installed().msgArray) return Value::integer(0);
        return Value::integer(installed().msgArray(rows, titles,
                                                   a.isText(2) ? a.text(2) : std::string("Tallyra: MsgArray function"),
                                                   a.logical(3, false)));
    });
    // MSGDATASET(oDataSet, [cTitle]): .T. after "Aceptar", on the chosen row.
    e.registerFunction("MSGDATASET", [](xbase::Args& a) -> Value {
        // Any argument that is not an ScrDataSet fails the cast, and argError(1099) answers the
        // argument error for argument 1.
        auto* ds = dynamic_cast<ScrDataSet*>(a[0].asObject());
        if (!ds) return a.argError(1099);
        if (!installed().msgDataset) return Value::logical(false);
        return Value::logical(
            installed().msgDataset(*ds, a.isText(1) ? a.text(1) : std::string("Tallyra: MsgDataset function")));
    });
}

}  // namespace tallyra::scripting
