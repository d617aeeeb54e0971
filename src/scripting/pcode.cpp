// The saved text form of a compiled script: a PUBLIC line, then for every
// function a header line and one line per statement (its code and the text
// the statement keeps), fields separated by the character 1. Loading rebuilds
// the functions from it; FOR EACH is kept as "EACH var IN container" and TRY,
// CATCH and END TRY get their jumps back, so a loaded script runs as the
// compiled one did.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/text.h"
#include "scripting/scrscope.h"
#include "scripting/scrtext.h"
#include "scripting/tscript.h"
#include "shell/filefuncs.h"

namespace tallyra::scripting {

namespace {
// The field separator of every saved line; the character 1 is used so that a statement's kept text
// can hold any printable character, commas and blanks included.
const char kSep = '\x01';
const char* const kCrLf = "\r\n";

// Splits on the separator and always answers at least one piece: "" gives {""}, and two separators
// side by side give an empty piece between them. For example, "  5" + sep + "x := 1" gives {"  5",
// "x := 1"}.
std::vector<std::string> pieces(const std::string& s) {
    std::vector<std::string> out(1);
    for (char c : s) {
        if (c == kSep) out.emplace_back();
        else out.back() += c;
    }
    return out;
}
}  // namespace

// Statements ------------------------------------------------------------------

std::string TScrLin::GetPCode() const {
    // The statement code is padded to two characters and then prefixed with a blank, so code 5
    // saves as "  5" and code 12 as " 12". AddPLine trims the piece before atoi, so the padding
    // does not matter when loading.
    std::string c = std::to_string(nStatement);
    if (c.size() < 2) c = " " + c;
    // NewPLine stores a FOR EACH statement's cCode without its leading EACH. Putting the prefix
    // back here makes a reload take the FOR EACH branch again.
    std::string kept = nStatement == code::For && forEach ? "EACH " + cCode : cCode;
    return " " + c + kSep + kept;
}

// Rebuilds one statement from its code and kept text. Each structural code tells the owning
// function its position (nOrder): IF, ELSE and ENDIF; DO WHILE and ENDDO; FOR and NEXT; TRY,
// CATCH, FINALLY and END TRY. This lets the function pair them into jumps as a compile would.
void TScrLin::NewPLine(int c, const std::string& text) {
    TScrFun& fn = *oFunction;
    cLine = trim(GETSCRTOKEN(c) + " " + text);
    switch (c) {
    case code::Static: fn.AddStatics(text); break;
    case code::Local: fn.AddLOCALs(text); break;
    case code::Expr:
        withOp = startsWith(text, "Aadd( oScrFun:aWithObj") || startsWith(text, "Asize( oScrFun:aWithObj");
        block(text, bLine);
        break;
    case code::Return: block(text, bLine); break;
    case code::If:
        fn.IfBeg(nOrder);
        block(text, bLine);
        break;
    case code::ElseIf:
        fn.IfELSE(nOrder, false);
        block(text, bLine);
        break;
    case code::DoWhile:
        fn.WhileBeg(nOrder);
        block(text, bLine);
        break;
    case code::EndIf: fn.IfEnd(nOrder); break;
    case code::Else: fn.IfELSE(nOrder, true); break;
    case code::EndDo: fn.WhileEnd(nOrder); break;
    case code::Exit: fn.StExit(*this); break;
    case code::Loop: fn.StLoop(*this); break;
    case code::For: {
        fn.ForBeg(nOrder);
        std::string rest;
        // It is FOR EACH only with EACH first, a word IN, and no top-level ":=". So "FOR EACH := 1
        // TO 3" is still an ordinary counting FOR.
        if (firstWord(text, &rest) == "EACH" && findWord(rest, "IN") != std::string::npos &&
            findTopLevel(rest, ":=") == std::string::npos) {
            cCode = rest;
            GenForEachCode(rest);
        } else {
            GenForCode(text);
        }
        break;
    }
    case code::Next: fn.ForEnd(nOrder); break;
    case code::Try: fn.TryBeg(nOrder); break;
    case code::EndTry: fn.TryEnd(nOrder); break;
    case code::Catch:
        // A bare CATCH leaves catchVar as it was. A named one keeps the upper-cased symbol of the
        // variable.
        if (!text.empty()) catchVar = script().engine().symbol(upperAscii(trim(text)));
        fn.TryCatch(nOrder);
        break;
    case code::Finally: fn.TryFinally(nOrder); break;
    default: break;
    }
}

// Functions ----------------------------------------------------------------------

std::string TScrFun::GetPCode() const {
    // The header is "FUNCTION" + blank + name, then a separator and the parameters, then a
    // separator and "STATIC" only for a static function, then CR LF.
    std::string out = "FUNCTION " + cName + kSep + cParams;
    if (lStatic) out += std::string(1, kSep) + "STATIC";
    out += kCrLf;
    for (const auto& l : aLines) out += l->GetPCode() + kCrLf;
    return out;
}

// A line whose first piece is not a number gives code 0; it is skipped and still counts as
// success. The statement is appended before NewPLine runs, and false is answered only when
// NewPLine left the script failed.
bool TScrFun::AddPLine(const std::string& text) {
    std::vector<std::string> p = pieces(text);
    int c = std::atoi(trim(p[0]).c_str());
    if (c == 0) return true;
    std::string kept = p.size() > 1 ? p[1] : "";
    aLines.push_back(std::make_unique<TScrLin>(c, kept, *this));
    TScrLin& l = *aLines.back();
    l.NewPLine(c, kept);
    if (failed()) return false;
    // lOnCode turns true at the first statement that is neither LOCAL nor STATIC.
    if (c != code::Local && c != code::Static) lOnCode = true;
    return true;
}

// The engine object ----------------------------------------------------------------

std::string TScript::SavePCode(const std::string& fileName) {
    std::string out;
    const std::string& pub = rt_.cPublics;
    // Drops the last character of cPublics before writing it after "PUBLIC".
    if (!pub.empty()) out += "PUBLIC " + pub.substr(0, pub.size() - 1) + kCrLf;
    for (const auto& [name, fn] : rt_.aFunctions) out += fn->GetPCode();
    for (const auto& [name, fn] : aStaticFun) out += fn->GetPCode();
    // The file is written only when a name is given; the text is answered either way.
    if (!fileName.empty()) MEMOWRIT(fileName, out);
    return out;
}

// The argument is read as a file name only when it is non-empty, has no line feed and names a
// regular file (after backslashes become slashes). Otherwise it is taken as the saved text itself.
std::string TScript::readSource(const std::string& fileOrText, bool& isFile) const {
    isFile = false;
    if (fileOrText.find('\n') == std::string::npos && !fileOrText.empty()) {
        std::string p = fileOrText;
        std::replace(p.begin(), p.end(), '\\', '/');
        std::error_code ec;
        if (std::filesystem::is_regular_file(ansiToPath(p), ec)) {
            std::ifstream in(ansiToPath(p), std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            isFile = true;
            return ss.str();
        }
    }
    return fileOrText;
}

std::string TScript::LoadPCode(const std::string& fileOrText) {
    bool isFile = false;
    std::string text = readSource(fileOrText, isFile);
    rt_.setCurrent(this);
    // Bumping the generation makes a compile cached elsewhere against this runtime count as stale.
    ++rt_.generation;
    cError.clear();
    cLine.clear();
    cText.clear();
    nLine = 1;
    {
        ScriptScope scope(*this);
        std::shared_ptr<TScrFun> open;
        std::size_t pos = 0;
        std::string line;
        while (readLine(text, pos, line)) {
            if (startsWith(line, "PUBLIC")) {
                // Seven is the length of "PUBLIC" plus its blank.
                std::string decl = line.size() > 7 ? line.substr(7) : "";
                AddPublic(decl);
                cText += "STATIC " + decl + kCrLf;
            } else if (startsWith(line, "FUNCTION")) {
                // A new header first closes the open function; if that close fails, loading stops.
                if (open && !open->PClose()) break;
                // Nine is the length of "FUNCTION" plus its blank. Because pieces never answers an
                // empty list, p[0] always exists.
                std::vector<std::string> p = pieces(line.size() > 9 ? line.substr(9) : "");
                bool isStatic = p.size() > 2 && p[2] == "STATIC";
                std::string params = p.size() > 1 ? p[1] : "";
                open = std::make_shared<TScrFun>(*this, p[0], params, isStatic);
                cText += std::string(isStatic ? "STATIC " : "") + "FUNCTION " + open->cName + "(" + params + ")" + kCrLf;
            } else if (open && !trim(line).empty()) {
                if (open->AddPLine(line) && !open->aLines.empty()) cText += open->aLines.back()->cLine + kCrLf;
            }
            // Loading stops before nLine advances, so nLine still names the line that failed.
            if (!cError.empty()) break;
            ++nLine;
        }
        if (cError.empty() && open) open->PClose();
    }
    if (!cError.empty()) {
        MsgError();
        // The reset must not make a failed load look like a success.
        std::string error = cError;
        // Reset clears the engine object, which is why the error is saved first and restored
        // after.
        Reset();
        cError = error;
    }
    return cText;
}

}  // namespace tallyra::scripting
