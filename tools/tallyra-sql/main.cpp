// tallyra-sql: an SQL shell over the program's (enciphered) database files,
// for developers.
//
//   tallyra-sql [--password P] FILE [SQL ...]
//       Opens FILE (creating it when missing) and runs every statement of each
//       SQL argument in turn; result rows are printed as tab-separated values
//       (NULL as empty). Statements come in UTF-8 and run as Windows-1252, like
//       every text of the program; texts read back are printed as UTF-8.
//   tallyra-sql [--password P] --rekey NEWPASS FILE
//       Re-keys FILE under NEWPASS (empty: plain).
//
// The password is P (--password '' for a plain file); else TALLYRA_DB_PASSWORD;
// else the database password of the installation settings: those of the data
// root FILE lies in (FILE in DIR/Data/ takes DIR's), else those of the
// program's data root; else the file is taken as plain. The password is never
// printed. Exits 1 with SQLite's message on an error.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "core/date.h"
#include "core/text.h"
#include "framework/installation.h"
#include "storage/datasource.h"
#include "storage/sqltext.h"

using namespace tallyra;

namespace {

int usage() {
    std::cerr << "usage: tallyra-sql [--password P] FILE [SQL ...]\n"
                 "       tallyra-sql [--password P] --rekey NEWPASS FILE\n"
                 "Without --password: TALLYRA_DB_PASSWORD, else the installation's database password.\n";
    return 2;
}

// The installation's database password for a file: the settings of the data
// root the file lies in (its folder is that root's Data), else the program's.
std::optional<std::string> installationPassword(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::absolute(file, ec).parent_path();
    if (dir.filename() == "Data")
        if (auto pw = installation::databasePassword(dir.parent_path())) return pw;
    return installation::databasePassword();
}

std::string show(const Value& v) {
    switch (v.type()) {
        case ValueType::Nil: return {};
        case ValueType::Logical: return v.asLogical() ? "1" : "0";
        case ValueType::Number: {
            if (v.isInteger()) return std::to_string(v.asInteger());
            char buf[64];
            auto r = std::to_chars(buf, buf + sizeof buf, v.asNumber());
            return std::string(buf, r.ptr);
        }
        case ValueType::Text: return toUtf8(v.asText());
        case ValueType::Date: return toIso(v.asDay());
        case ValueType::Timestamp: return timestampText(v);
        default: return std::string(1, v.typeLetter());
    }
}

void configure(XSQLiteDataSource& ds, const std::string& password) {
    // As the program configures every connection it opens.
    ds.lDateAsString = true;
    ds.lAllowProcessMessages = false;
    ds.lAbortOnErrors = false;
    ds.lDisplayErrors = false;
    ds.SetPassword(password);
}

int fail(const XSQLiteDataSource& ds, const std::string& what) {
    std::string message = ds.cLastError().empty() ? what : toUtf8(ds.cLastError());
    std::cerr << "tallyra-sql: " << message << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::optional<std::string> password;
    std::optional<std::string> rekey;
    std::size_t i = 0;
    for (; i < args.size(); ++i) {
        if (args[i] == "--password" && i + 1 < args.size()) {
            password = fromUtf8(args[++i]);
        } else if (args[i] == "--rekey" && i + 1 < args.size()) {
            rekey = fromUtf8(args[++i]);
        } else if (args[i] == "--help" || args[i] == "-h") {
            return usage();
        } else {
            break;
        }
    }
    if (i >= args.size()) return usage();
    if (!password)
        if (const char* env = std::getenv("TALLYRA_DB_PASSWORD")) password = fromUtf8(env);
    if (!password) password = installationPassword(std::filesystem::path(args[i]));
    if (!password) password = std::string();
    std::string file = pathToAnsi(std::filesystem::path(args[i++]));

    XSQLiteDataSource ds;
    configure(ds, *password);
    if (!ds.Connect(file)) return fail(ds, "cannot open the file");

    if (rekey) {
        if (i != args.size()) return usage();
        if (!ds.Encrypt(*rekey)) return fail(ds, "re-keying failed (wrong password, or the file is busy)");
        return 0;
    }

    for (; i < args.size(); ++i) {
        Rows rows;
        bool ok = ds.ExecuteScript(fromUtf8(args[i]), &rows);
        for (const Row& row : rows) {
            std::string line;
            for (std::size_t c = 0; c < row.size(); ++c) {
                if (c) line += '\t';
                line += show(row[c]);
            }
            std::cout << line << "\n";
        }
        if (!ok) return fail(ds, "the statement failed");
    }
    std::cout.flush();
    return 0;
}
