/*
 * Binds the program's report engine to scripts through the TREPORT and TFONT classes, the
 * RPTCOLUMN, RPTGROUP and RPTEND functions, and the preprocessor rules that turn the REPORT
 * commands into calls to them. REPORT runs New, which fills titles, header, footer, fonts and
 * destination and makes the report the single one in definition. COLUMN and GROUP append to that
 * report until END REPORT, or Activate itself, finishes it with create. Activate wires the
 * script's blocks into the report's row loop and hooks, then send lays the report out and hands it
 * to the callbacks the host installed with setScriptReportOutput. When the preview, print or excel
 * callback is empty, only file outputs work.
 */
#include "scripting/scrreport.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/text.h"
#include "scripting/hostbinding.h"
#include "scripting/scrdataset.h"
#include "scripting/scrtext.h"
#include "services/contaservicios.h"
#include "shell/contashellservices.h"

namespace tallyra::scripting {

namespace {

// Holds the output callbacks for the whole process; an empty member means that output is
// unavailable.
ScriptReportOutput& installed() {
    static ScriptReportOutput o;
    return o;
}

// Every failing report call throws this argument-class error; operation names the script member or
// function, such as "TREPORT:ACTIVATE".
RuntimeError reportError(std::string description, std::string operation) {
    ErrorInfo e;
    e.genCode = gencode::Arg;
    e.subSystem = "TALLYRA";
    e.severity = ErrorSeverity::Error;
    e.description = std::move(description);
    e.operation = std::move(operation);
    return RuntimeError(std::move(e));
}

// The open company as the program's reports show it; none without one.
std::optional<ReportCompany> company() {
    if (!OSRV || !OSRV->HayEmpresaActiva()) return std::nullopt;
    return ReportCompany{OSRV->Empresa(), OSRV->Nif(), OSRV->Periodo()};
}

// The program's report as a script builds it. Its own footer lines are kept
// above the company's: a footer a script writes is not thrown away.
class ScriptTReport : public TReport {
public:
    using TReport::TReport;
    // The public way to reach the protected ensureCreated; RptEnd, the Create method and Activate
    // use it to finish a definition.
    void create() { ensureCreated(); }

protected:
    // The script's footer is moved out before the base Create and put back in front afterwards.
    // For example, a script footer {A} and a company line C end up as {A, C}.
    void Create() override {
        std::vector<ReportLine> own = std::move(footer);
        footer.clear();
        TReport::Create();
        footer.insert(footer.begin(), own.begin(), own.end());
    }
};

// The TFONT script object; only font reaches a report, while nWidth and nHeight keep the values
// the script set.
class ScrFont : public HostObject {
public:
    ScrFont() : HostObject("TFONT") {}
    ReportFont font{"Microsoft Sans Serif", 10, false, false};
    long nWidth = 0;
    // Matches the default size of 10, because the size is always the absolute value of nHeight.
    long nHeight = -10;
};

class ScrReport : public HostObject {
public:
    // The company and the pijama flag are read once here, so a later setScriptReportOutput does
    // not change a report that already exists. The flag is true only when a pijama callback is
    // installed and it answers true.
    explicit ScrReport(xbase::Engine& e)
        : HostObject("TREPORT"),
          engine(&e),
          rep(std::make_unique<ScriptTReport>(company(), installed().pijama && installed().pijama())) {
        rep->jobName = "Informe";
    }
    // Borrowed engine that evaluates every block of this report.
    xbase::Engine* engine;
    std::unique_ptr<ScriptTReport> rep;
    Value oDataSet;
    // Codes: 1 preview, 2 printer, 3 spreadsheet, 4 PDF file; 0 leaves the choice to send, based
    // on cFile.
    int nOutput = 0;  // 0: by the file, else the preview
    std::string cFile;
    int nFirstPage = 1;
    // Set while Activate runs, so a block that calls Activate again gets an error instead of
    // nesting.
    bool running = false;

    // Anything that is not a block, such as NIL or a constant, gives NIL without being evaluated,
    // so optional blocks can be passed in unchecked.
    Value call(const Value& block, std::initializer_list<Value> args) {
        const Value& b = block.deref();
        return b.isBlock() ? engine->evalBlock(b, args) : Value();
    }
    // Only a logical true result counts; a missing block or a non-logical result is false.
    bool test(const Value& block) {
        Value v = call(block, {value()}).deref();
        return v.isLogical() && v.asLogical();
    }
    Value activate(HostArgs& a);
    bool send();
    bool writeFile(const std::function<bool(TReport&, const std::string&)>& writer, const std::string& operation);
};

// The report whose REPORT command ran and whose END REPORT has not yet.
std::weak_ptr<ScrReport>& defining() {
    // Weak, so a report the script drops is not kept alive; a new REPORT replaces any report still
    // in definition.
    static std::weak_ptr<ScrReport> r;
    return r;
}

std::shared_ptr<ScrReport> definingReport(const char* operation) {
    auto r = defining().lock();
    // Throws when no REPORT ran, the report has been freed, or it has ended.
    if (!r || r->ended()) throw reportError(ansi(u8"No hay ningún informe en definición (REPORT)"), operation);
    return r;
}

std::optional<ReportAlign> alignOf(const Value& v) {
    // Trimmed and case-insensitive, so " right " gives Right; NIL, other types or unknown words
    // give nullopt, and the caller's default applies.
    std::string a = v.deref().isText() ? upperAscii(trim(v.deref().asText())) : std::string();
    if (a == "LEFT") return ReportAlign::Left;
    if (a == "RIGHT") return ReportAlign::Right;
    if (a == "CENTER" || a == "CENTERED") return ReportAlign::Center;
    return std::nullopt;
}

// A title, header, data or footer item: a block evaluated each time, or a constant.
ReportValue itemValue(xbase::Engine* e, const Value& item) {
    Value v = item.deref();
    // The block is captured with the engine and evaluated on every call, so each page or row sees
    // its current value.
    if (v.isBlock()) return [e, v] { return e->evalBlock(v, {}).deref(); };
    return [v] { return v; };
}

// An array gives its items, NIL gives none, and any other value gives a one-item list.
std::vector<Value> itemsOf(const Value& v) {
    const Value& d = v.deref();
    if (d.isArray()) return d.items();
    if (d.isNil()) return {};
    return {d};
}

std::vector<ReportLine> lines(xbase::Engine* e, const Value& items, const Value& align, ReportAlign def) {
    std::vector<ReportLine> out;
    // One line per item, each one high; all of them share the single alignment argument, or def
    // when it is absent or unknown.
    for (const Value& i : itemsOf(items)) out.push_back({itemValue(e, i), 1, alignOf(align).value_or(def)});
    return out;
}

bool isXlsx(const std::string& path) {
    // Case-insensitive test of the last five characters: "r.XlSx" is true, and names shorter than
    // five characters are false.
    return path.size() >= 5 && upperAscii(path.substr(path.size() - 5)) == ".XLSX";
}

// New(aTitle, aHeader, aFooter, aFonts, lPreview, lPrinter, cFile, lExcel,
// cCaption, cTitleAlign, cHeaderAlign, cFooterAlign): the REPORT command.
Value newReport(ScrReport& o, HostArgs& a) {
    XReport& r = *o.rep;
    // Arguments 9 to 11 carry the alignments of titles, header and footer in that order.
    r.titles = lines(o.engine, a.value(0), a.value(9), ReportAlign::Center);
    // Without a header of its own a report gets the company's line (with the page number).
    r.header = lines(o.engine, a.value(1), a.value(10), ReportAlign::Left);
    if (r.header.empty()) r.header.push_back({[] { return Value::text(""); }, 1, ReportAlign::Left});
    r.footer = lines(o.engine, a.value(2), a.value(11), ReportAlign::Center);
    std::vector<ReportFont> fonts;
    for (const Value& f : itemsOf(a.value(3)))
        if (auto* font = hostPart<ScrFont>(f)) fonts.push_back(font->font);
    // Items that are not TFONT objects are skipped; with none left, the report keeps its default
    // fonts.
    if (!fonts.empty()) r.fonts = std::move(fonts);
    o.cFile = a.text(6);
    // The first true flag wins: preview, then printer, then Excel. A name ending in .xlsx also
    // selects 3 (TO FILE "a.xlsx" gives 3), any other file name gives 4, and with no file nOutput
    // stays 0.
    if (a.logical(4)) o.nOutput = 1;
    else if (a.logical(5)) o.nOutput = 2;
    else if (a.logical(7) || isXlsx(o.cFile)) o.nOutput = 3;
    else if (!o.cFile.empty()) o.nOutput = 4;
    if (a.given(8)) r.jobName = a.text(8);
    // Makes this report the one in definition, so the COLUMN and GROUP calls that follow attach to
    // it.
    defining() = std::static_pointer_cast<ScrReport>(o.shared_from_this());
    return o.value();
}

// The outputs need windows, or a file to go to.
[[noreturn]] void noWindows(const char* operation) {
    throw reportError(ansi(u8"Sin ventanas el informe sólo puede ir a un fichero (TO FILE)"), operation);
}

bool ScrReport::writeFile(const std::function<bool(TReport&, const std::string&)>& writer, const std::string& operation) {
    // Checks run in order: a file name, an installed writer, the engine's write-access check when
    // one is set, then the writer's own result. Each failure throws, so the function only ever
    // returns true.
    if (cFile.empty()) throw reportError(ansi(u8"Falta el fichero del informe (TO FILE)"), operation);
    if (!writer) throw reportError(ansi(u8"En esta sesión no se pueden escribir informes"), operation);
    if (engine->fileAccessCheck && !engine->fileAccessCheck(cFile, true))
        throw reportError(ansi(u8"No se permite escribir en el fichero ") + cFile, operation);
    if (!writer(*rep, cFile)) throw reportError(ansi(u8"No se pudo grabar el informe en el fichero ") + cFile, operation);
    return true;
}

// Lays the report out (again) and sends it where nOutput says.
bool ScrReport::send() {
    const ScriptReportOutput& out = installed();
    // Reset and renumbered before every layout, so the same report can be activated again; ToExcel
    // does the same.
    rep->reset();
    rep->setFirstPage(nFirstPage);
    // With nOutput 0: an empty cFile gives 1 (preview), "R.XLSX" gives 3, and "r.pdf" gives 4.
    // Values outside 1 to 4 set through nOutput reach the default branch and throw.
    int to = nOutput != 0 ? nOutput : cFile.empty() ? 1 : isXlsx(cFile) ? 3 : 4;
    switch (to) {
    case 1:
        if (!out.preview) noWindows("TREPORT:ACTIVATE");
        return out.preview(*rep);
    case 2:
        if (!out.print) noWindows("TREPORT:ACTIVATE");
        return out.print(*rep);
    case 3:
        // A file name takes precedence over opening the spreadsheet. The opened form counts as
        // success only when the callback answers non-empty text.
        if (!cFile.empty()) return writeFile(out.xlsx, "TREPORT:ACTIVATE");
        if (!out.excel) noWindows("TREPORT:ACTIVATE");
        return !out.excel(*rep).empty();
    case 4:
        return writeFile(out.pdf, "TREPORT:ACTIVATE");
    default:
        throw reportError(ansi(u8"Destino del informe no válido: ") + std::to_string(to), "TREPORT:ACTIVATE");
    }
}

// Activate(bFor, bWhile, bInit, bEnd, bStartPage, bStartGroup, bEndGroup,
// bStartLine, bEndLine, bChange): the ACTIVATE REPORT command. The rows are
// those of oDataSet, from its first, while bWhile holds; without a data set
// bChange moves on to the next row, and without bWhile either the report
// has one row. Every block receives the report (the group blocks, also the
// group's number).
Value ScrReport::activate(HostArgs& a) {
    if (running) throw reportError(ansi(u8"El informe ya se está imprimiendo"), "TREPORT:ACTIVATE");
    // Activating a report that is still in definition finishes it as END REPORT would, and clears
    // the one in definition.
    if (defining().lock().get() == this) {
        rep->create();
        defining().reset();
    }
    const Value bFor = a.value(0), bWhile = a.value(1), bInit = a.value(2), bEnd = a.value(3), bStartPage = a.value(4),
                bStartGroup = a.value(5), bEndGroup = a.value(6), bStartLine = a.value(7), bEndLine = a.value(8),
                bChange = a.value(9);
    TReport& r = *rep;
    // Shared by the three row callbacks; counts the advances since the start. A report with
    // neither a data set nor bWhile uses it to stop after one row.
    auto rowsDone = std::make_shared<long>(0);
    // The callbacks are start, next and the end test. The end test stops at the data set's eof;
    // otherwise it stops when a bWhile block fails; with no data set and no bWhile it stops once
    // one advance has happened; otherwise it runs on until eof.
    r.setRows(
        [this, rowsDone] {
            *rowsDone = 0;
            if (auto* ds = hostPart<ScrDataSet>(oDataSet)) ds->goTo(1);
        },
        [this, bChange, rowsDone] {
            ++*rowsDone;
            if (auto* ds = hostPart<ScrDataSet>(oDataSet)) ds->skip(1);
            call(bChange, {value()});
        },
        [this, bWhile, rowsDone] {
            auto* ds = hostPart<ScrDataSet>(oDataSet);
            if (ds && ds->eof()) return true;
            if (bWhile.deref().isBlock()) return !test(bWhile);
            return !ds && *rowsDone > 0;
        });
    // A null filter means every row is printed.
    r.rowFilter = bFor.deref().isBlock() ? std::function<bool()>([this, bFor] { return test(bFor); }) : nullptr;
    r.onStart = [this, bInit] {
        // The line colour goes back to nDefClrLined at every start, before bInit runs, so a colour
        // changed during one run does not carry into the next.
        rep->nClrLinEd = rep->nDefClrLined;
        call(bInit, {value()});
    };
    // A missing block gives a null hook rather than a call that does nothing.
    auto hook = [this](const Value& b) -> std::function<void()> {
        if (!b.deref().isBlock()) return nullptr;
        return [this, b] { call(b, {value()}); };
    };
    r.onEnd = hook(bEnd);
    r.onPageStart = hook(bStartPage);
    r.beforeRow = hook(bStartLine);
    r.afterRow = hook(bEndLine);
    // Groups are numbered from 1 in definition order, and that number is passed to the group
    // blocks as their second argument.
    for (std::size_t i = 0; i < r.groups.size(); ++i) {
        Value n = Value::integer(static_cast<long long>(i + 1));
        r.groups[i].onStart = bStartGroup.deref().isBlock() ? std::function<void()>([this, bStartGroup, n] {
            call(bStartGroup, {value(), n});
        })
                                                            : nullptr;
        r.groups[i].onEnd = bEndGroup.deref().isBlock() ? std::function<void()>([this, bEndGroup, n] {
            call(bEndGroup, {value(), n});
        })
                                                        : nullptr;
    }
    running = true;
    // The destructor clears running on every exit, including an exception thrown by send or by a
    // block.
    struct Done {
        bool& r;
        ~Done() { r = false; }
    } done{running};
    return Value::logical(send());
}

// A non-number gives def; a number is truncated through asInteger to an int.
int intOf(const Value& v, int def) { return v.deref().isNumber() ? static_cast<int>(v.deref().asInteger()) : def; }
bool flagOf(const Value& v) { return v.deref().isLogical() && v.deref().asLogical(); }

void defineClasses() {
    // Classes are registered once per process; every later engine reuses them.
    static bool done = false;
    if (done) return;
    done = true;
    HostRegistry& reg = hostRegistry();

    auto font = reg.defineFor<ScrFont>("TFONT");
    // New(cName, nWidth, nHeight, lFromUser, lBold, nEscapement, nOrientation,
    // nWeight, lItalic): the height is the size in points (its sign ignored).
    font.method("New", [](ScrFont& o, HostArgs& a) {
        if (a.given(0)) o.font.name = a.text(0);
        o.nWidth = static_cast<long>(a.integer(1, 0));
        // A height of 0 or an omitted height keeps the current one; -12 gives size 12.
        if (a.integer(2, 0) != 0) {
            o.nHeight = static_cast<long>(a.integer(2, 0));
            o.font.size = static_cast<double>(std::labs(o.nHeight));
        }
        // Bold comes either from lBold or from nWeight being 700 or more.
        o.font.bold = a.logical(4) || a.integer(7, 0) >= 700;
        o.font.italic = a.logical(8);
        return o.value();
    });
    // Setting the name renames the font.
    for (const char* name : {"cName", "cFaceName"})
        font.property(name, [](ScrFont& o) { return Value::text(o.font.name); },
                      [](ScrFont& o, const Value& v) {
                          if (v.deref().isText()) o.font.name = v.deref().asText();
                      });
    font.property("nHeight", [](ScrFont& o) { return Value::integer(o.nHeight); }, [](ScrFont& o, const Value& v) {
        // 0 and non-numbers are ignored, so the size does not change.
        if (intOf(v, 0) == 0) return;
        o.nHeight = intOf(v, 0);
        o.font.size = static_cast<double>(std::labs(o.nHeight));
    });
    font.property("nWidth", [](ScrFont& o) { return Value::integer(o.nWidth); },
                  [](ScrFont& o, const Value& v) { o.nWidth = intOf(v, 0); });
    font.property("lBold", [](ScrFont& o) { return Value::logical(o.font.bold); },
                  [](ScrFont& o, const Value& v) { o.font.bold = flagOf(v); });
    font.property("lItalic", [](ScrFont& o) { return Value::logical(o.font.italic); },
                  [](ScrFont& o, const Value& v) { o.font.italic = flagOf(v); });

    auto rep = reg.defineFor<ScrReport>("TREPORT");
    rep.method("New", [](ScrReport& o, HostArgs& a) { return newReport(o, a); });
    rep.method("Create", [](ScrReport& o, HostArgs&) {
        o.rep->create();
        return o.value();
    });
    rep.method("Activate", [](ScrReport& o, HostArgs& a) { return o.activate(a); });
    rep.method("EndPage", [](ScrReport& o, HostArgs&) {
        o.rep->newPage();
        return Value();
    });
    rep.method("ChangeLineColor", [](ScrReport& o, HostArgs& a) {
        o.rep->ChangeLineColor(static_cast<int>(a.integer(0, 0)));
        return Value();
    });
    // ToExcel([cFile]): the spreadsheet, in the file or opened as the program's reports open it.
    rep.method("ToExcel", [](ScrReport& o, HostArgs& a) -> Value {
        // Lays the report out again from nFirstPage, as send does, before producing the
        // spreadsheet.
        const ScriptReportOutput& out = installed();
        o.rep->reset();
        o.rep->setFirstPage(o.nFirstPage);
        if (a.given(0)) {
            // The argument replaces cFile only for this call; Restore puts the report's own file
            // back on return or on throw, so a later Activate still uses it.
            std::string saved = std::exchange(o.cFile, a.text(0));
            struct Restore {
                std::string& f;
                std::string s;
                ~Restore() { f = std::move(s); }
            } restore{o.cFile, std::move(saved)};
            o.writeFile(out.xlsx, "TREPORT:TOEXCEL");
            return Value::text(a.text(0));
        }
        if (!out.excel) noWindows("TREPORT:TOEXCEL");
        // Without an argument, the answer is whatever text the excel callback returns.
        return Value::text(out.excel(*o.rep));
    });
    // Free lines while the report runs (from its blocks): cells in columns from 1.
    rep.method("StartLine", [](ScrReport& o, HostArgs& a) {
        // The column argument defaults to 1 when omitted.
        o.rep->startLine(static_cast<int>(a.integer(0, 1)));
        return Value();
    });
    rep.method("Say", [](ScrReport& o, HostArgs& a) {
        o.rep->say(static_cast<int>(a.integer(0, 1)), a.value(1), a.text(2));
        return Value();
    });
    rep.method("EndLine", [](ScrReport& o, HostArgs&) {
        o.rep->endLine();
        return Value();
    });
    rep.method("NewLine", [](ScrReport& o, HostArgs&) {
        o.rep->newLine();
        return Value();
    });
    rep.method("GroupTotal", [](ScrReport& o, HostArgs& a) {
        // Both arguments default to 1 when omitted.
        return Value::number(o.rep->groupTotal(static_cast<int>(a.integer(0, 1)), static_cast<int>(a.integer(1, 1))));
    });
    rep.method("PageTotal",
               [](ScrReport& o, HostArgs& a) { return Value::number(o.rep->pageTotal(static_cast<int>(a.integer(0, 1)))); });
    rep.method("GrandTotal",
               [](ScrReport& o, HostArgs& a) { return Value::number(o.rep->grandTotal(static_cast<int>(a.integer(0, 1)))); });

    rep.property("nDefClrLined", [](ScrReport& o) { return Value::integer(o.rep->nDefClrLined); },
                 [](ScrReport& o, const Value& v) { o.rep->nDefClrLined = intOf(v, kClrWhite); });
    rep.property("nClrLinEd", [](ScrReport& o) { return Value::integer(o.rep->nClrLinEd); },
                 [](ScrReport& o, const Value& v) { o.rep->nClrLinEd = intOf(v, kClrWhite); });
    rep.property("nPage", [](ScrReport& o) { return Value::integer(o.rep->currentPage()); });
    rep.property("nFirstPage", [](ScrReport& o) { return Value::integer(o.nFirstPage); },
                 [](ScrReport& o, const Value& v) { o.nFirstPage = std::max(1, intOf(v, 1)); });
    rep.property("nOutput", [](ScrReport& o) { return Value::integer(o.nOutput); },
                 [](ScrReport& o, const Value& v) { o.nOutput = intOf(v, 0); });
    rep.property("cFile", [](ScrReport& o) { return Value::text(o.cFile); },
                 [](ScrReport& o, const Value& v) { o.cFile = v.deref().isText() ? v.deref().asText() : std::string(); });
    rep.property("cCaption", [](ScrReport& o) { return Value::text(o.rep->jobName); }, [](ScrReport& o, const Value& v) {
        if (v.deref().isText()) o.rep->jobName = v.deref().asText();
    });
    rep.property("lLandscape", [](ScrReport& o) { return Value::logical(o.rep->pageSetup.landscape); },
                 [](ScrReport& o, const Value& v) { o.rep->pageSetup.landscape = flagOf(v); });
    rep.property("lPageTotals", [](ScrReport& o) { return Value::logical(o.rep->pageTotals); },
                 [](ScrReport& o, const Value& v) { o.rep->pageTotals = flagOf(v); });
    rep.property("lGrandTotals", [](ScrReport& o) { return Value::logical(o.rep->grandTotals); },
                 [](ScrReport& o, const Value& v) { o.rep->grandTotals = flagOf(v); });
    rep.property("oDataSet", [](ScrReport& o) { return o.oDataSet; },
                 [](ScrReport& o, const Value& v) { o.oDataSet = v.deref(); });
}

}  // namespace

// Swaps in the new callbacks and returns the old ones, so the caller can restore them later.
ScriptReportOutput setScriptReportOutput(ScriptReportOutput output) {
    ScriptReportOutput previous = std::move(installed());
    installed() = std::move(output);
    return previous;
}

// Classes are defined once; functions are registered for each engine. TREPORT and TFONT return
// blank objects that New then configures.
void registerReportFunctions(xbase::Engine& e) {
    defineClasses();
    e.registerFunction("TREPORT", [](xbase::Args& a) -> Value {
        return std::make_shared<ScrReport>(a.engine())->value();
    }, xbase::kPrints);
    e.registerFunction("TFONT", [](xbase::Args&) -> Value { return std::make_shared<ScrFont>()->value(); },
                       xbase::kPrints);
    // RPTCOLUMN(aTitles, aData, aPictures, nSize, lTotal, nFont, cAlign): a
    // column of the report being defined; answers its number.
    e.registerFunction("RPTCOLUMN", [](xbase::Args& a) -> Value {
        // Throws unless a report is in definition.
        auto r = definingReport("RPTCOLUMN");
        HostArgs h(a);
        ReportColumn c;
        for (const Value& t : itemsOf(h.value(0))) c.titles.push_back(itemValue(r->engine, t));
        for (const Value& d : itemsOf(h.value(1))) c.data.push_back(itemValue(r->engine, d));
        std::vector<Value> pictures = itemsOf(h.value(2));
        // Only the first picture is used, and only when it is text.
        if (!pictures.empty() && pictures.front().deref().isText()) c.picture = pictures.front().deref().asText();
        c.width = static_cast<int>(h.integer(3, 0));
        c.total = h.logical(4);
        int font = static_cast<int>(h.integer(5, 1));
        // A font number below 1 becomes 1, so 0 or -2 give font 1.
        c.dataFont = c.totalFont = font >= 1 ? font : 1;
        // Stays nullopt when no alignment is given.
        c.align = alignOf(h.value(6));
        r->rep->columns.push_back(std::move(c));
        // Answers the column's number, counted from 1.
        return Value::integer(static_cast<long long>(r->rep->columns.size()));
    }, xbase::kPrints);
    // RPTGROUP(bKey, bHeader, bFooter, nFont, lEject): a group of the report
    // being defined (the first one outermost); answers its number. The header
    // and footer blocks receive the group's key.
    e.registerFunction("RPTGROUP", [](xbase::Args& a) -> Value {
        auto r = definingReport("RPTGROUP");
        HostArgs h(a);
        xbase::Engine* eng = r->engine;
        ReportGroup g;
        g.key = itemValue(eng, h.value(0));
        // NIL gives no header or footer, a constant is printed as is, and a block is evaluated
        // with the group's key.
        auto text = [eng](const Value& b) -> std::function<Value(const Value&)> {
            Value v = b.deref();
            if (v.isNil()) return nullptr;
            if (!v.isBlock()) return [v](const Value&) { return v; };
            return [eng, v](const Value& key) { return eng->evalBlock(v, {key}).deref(); };
        };
        g.header = text(h.value(1));
        g.footer = text(h.value(2));
        int font = static_cast<int>(h.integer(3, 1));
        g.headerFont = g.footerFont = font >= 1 ? font : 1;
        g.eject = h.logical(4);
        r->rep->groups.push_back(std::move(g));
        return Value::integer(static_cast<long long>(r->rep->groups.size()));
    }, xbase::kPrints);
    // RPTEND(): END REPORT; the report gets the program's conventions.
    e.registerFunction("RPTEND", [](xbase::Args&) -> Value {
        auto r = definingReport("RPTEND");
        // Finishes the definition and releases it, so a later COLUMN or GROUP throws until the
        // next REPORT.
        r->rep->create();
        defining().reset();
        return r->value();
    }, xbase::kPrints);
}

const std::vector<std::string>& reportCommandRules() {
    // Preprocessor rules mapping the commands onto these functions; the <{x}> markers wrap clauses
    // into blocks, and an absent optional clause becomes NIL, which call and itemValue handle.
    static const std::vector<std::string> rules = {
        "#xcommand DEFINE FONT <oFont> [NAME <cName>] [SIZE <nWidth>, <nHeight>] [<bold:BOLD>] [<italic:ITALIC>] => "
        "<oFont> := TFont():New( <cName>, <nWidth>, <nHeight>, .F., <.bold.>, NIL, NIL, NIL, <.italic.> )",
        "#xcommand REPORT [<oRep>] [TITLE <t,...> [<ta:LEFT,CENTER,CENTERED,RIGHT>]] "
        "[HEADER <h,...> [<ha:LEFT,CENTER,CENTERED,RIGHT>]] [FOOTER <f,...> [<fa:LEFT,CENTER,CENTERED,RIGHT>]] "
        "[FONT <fnt,...>] [<prev:PREVIEW>] [TO <prn:PRINTER>] [TO FILE <file>] [TO <xl:EXCEL>] [CAPTION <cap>] => "
        "[<oRep> :=] TReport():New( {<{t}>}, {<{h}>}, {<{f}>}, {<fnt>}, <.prev.>, <.prn.>, <file>, <.xl.>, <cap>, "
        "<\"ta\">, <\"ha\">, <\"fa\"> )",
        "#xcommand COLUMN [TITLE <t,...>] [DATA <d,...>] [PICTURE <pic,...>] [SIZE <size>] [FONT <fnt>] "
        "[<total:TOTAL>] [<al:LEFT,CENTER,CENTERED,RIGHT>] => "
        "RptColumn( {<{t}>}, {<{d}>}, {<pic>}, <size>, <.total.>, <fnt>, <\"al\"> )",
        // The header and footer name the group's value xGroup: the footer
        // is printed once the next group's first row is current.
        "#xcommand GROUP [ON <key>] [HEADER <h>] [FOOTER <f>] [FONT <fnt>] [<eject:EJECT>] => "
        "RptGroup( <{key}>, [{|xGroup| <h>}], [{|xGroup| <f>}], <fnt>, <.eject.> )",
        "#xcommand END REPORT => RptEnd()",
        "#xcommand ENDREPORT => RptEnd()",
        "#xcommand ACTIVATE REPORT <oRep> [FOR <for>] [WHILE <while>] [ON INIT <init>] [ON END <end>] "
        "[ON STARTPAGE <sp>] [ON STARTGROUP <sg>] [ON ENDGROUP <eg>] [ON STARTLINE <sl>] [ON ENDLINE <el>] "
        "[ON CHANGE <ch>] => "
        "<oRep>:Activate( <{for}>, <{while}>, <{init}>, <{end}>, <{sp}>, <{sg}>, <{eg}>, <{sl}>, <{el}>, <{ch}> )",
    };
    return rules;
}

}  // namespace tallyra::scripting
