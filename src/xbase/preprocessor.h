// The xBase preprocessor: #define (with and without parameters), #undef,
// #ifdef/#ifndef/#else/#endif, #include of rule files, and the user-defined
// commands and translations (#command, #xcommand, #translate, #xtranslate)
// with every match and result marker of the dialect. It works a statement at a
// time: the caller hands it directive lines (directive) and statements
// (translate) in source order, so it knows nothing of comments, continuation
// lines or line numbers; the script compiler does that reading.
//
// Match markers: <x> an expression, <x,...> a comma list, <x: A, B> one of
// the words, <*x*> the rest of the statement, <(x)> a name or a (expression),
// <!x!> a single name; [ ... ] optional clauses, which may come in any order
// and repeat. Result markers: <x> as written, #<x> the whole text quoted,
// <"x"> and <'x'> each element quoted, <(x)> quoted unless it is a (expr), a
// literal or a macro, <{x}> each element as a block, <.x.> .T. when matched;
// [ ... ] result clauses, written once per match of the markers inside.
//
// #command rules match a whole statement, #translate rules any part of one;
// the x forms compare keywords whole, the others accept a keyword shortened to
// four letters. Later rules are tried first. #define names are case-sensitive.
//
// Errors (a malformed directive, an include file that cannot be read, a
// translation that never settles or grows a statement past its bound, too
// much brought by includes) throw RuntimeError of subsystem "PP".
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tallyra::xbase {

class Preprocessor {
public:
    Preprocessor();
    ~Preprocessor();
    Preprocessor(const Preprocessor&) = delete;
    Preprocessor& operator=(const Preprocessor&) = delete;

    // Forgets every define, rule, search folder and open #ifdef, then loads
    // the standard rule set (the ? and ?? commands, STORE, RELEASE, SET ...,
    // the file commands and the SET constants).
    void reset();
    // Forgets everything, the standard rules included.
    void clear();
    void addStandardRules();
    // The standard rule set as directive lines.
    static const std::vector<std::string>& standardRules();

    // Folders searched for #include files, in order.
    void addSearchPath(std::string folder);
    const std::vector<std::string>& searchPaths() const { return paths_; }
    // Asked before an include file is read; a refusal fails like a missing file.
    std::function<bool(const std::string& path)> includeCheck;
    // Include files read from UTF-8 that lost characters (emptied by clear()).
    std::vector<std::string> warnings;
    // Asked now and then while include files are read and a statement is
    // translated; it may throw to stop the work (a script's stop or time bound).
    std::function<void()> interruptCheck;
    // The largest include file read (0: no bound) and the text the include
    // files read since the last clear() may bring together (0: no bound).
    std::size_t maxIncludeBytes = 0;
    std::size_t maxIncludeTotal = 0;

    // One directive line (starting with "#"). Inside a false #ifdef branch
    // only the conditional directives count.
    void directive(std::string_view line);
    // One source line of statements (";" separates them); "" while a false
    // #ifdef branch is open.
    std::string translate(std::string_view statement);

    // Not inside a false #ifdef branch.
    bool active() const;
    // #ifdef blocks still open (a text that ends with one open is malformed).
    int openConditionals() const { return static_cast<int>(conds_.size()); }
    bool isDefined(const std::string& name) const { return defines_.count(name) > 0; }

    struct Token;
    struct Rule;
    struct Define;

private:
    void include(const std::string& name, int depth);
    void directiveAt(std::string_view line, int depth);
    void addRule(std::string_view body, bool command, bool exact);
    void define(std::string_view body);
    void poll();

    std::vector<std::shared_ptr<Rule>> commands_;
    std::vector<std::shared_ptr<Rule>> translates_;
    std::unordered_map<std::string, std::shared_ptr<Define>> defines_;
    std::vector<std::string> paths_;
    struct Cond {
        bool active;
        bool parentActive;
        bool elseSeen;
    };
    std::vector<Cond> conds_;
    // What the include files read since clear() brought.
    std::size_t includeReads_ = 0;
    std::size_t includeBytes_ = 0;
    unsigned polls_ = 0;
};

// Splits a statement text into the preprocessor's tokens and joins them back
// with single blanks where the text had white space (used by the tests).
std::string normalizeStatement(std::string_view text);

}  // namespace tallyra::xbase
