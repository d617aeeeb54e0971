// The server variant's connection (see mariadbdatasource.h).
#include "server/mariadbdatasource.h"

#include <mysql.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

#include "core/date.h"
#include "core/error.h"
#include "core/interaction.h"
#include "core/secrets.h"
#include "core/text.h"
#include "framework/textmatch.h"
#include "storage/sqlfunctions.h"

namespace tallyra {

namespace {

// The session: latin1 (Windows-1252) both ways, identifiers in double quotes,
// "||" concatenating, backslashes plain, byte comparisons without padding.
// Strict: a value that does not fit its column is refused, never cut.
constexpr const char* kSesion =
    "SET NAMES latin1 COLLATE latin1_nopad_bin, SESSION sql_mode = "
    "'STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION,ANSI_QUOTES,PIPES_AS_CONCAT,NO_BACKSLASH_ESCAPES', "
    "@tallyra_empresa = NULL";
// Upper bound on the prepared-statement cache: `preparada` keeps the most recently used statement
// at the front and drops the one at the back when a 65th would be added.
constexpr std::size_t kPreparadasMax = 64;
// Compared by `ejecuta` after the server has ended a transaction by itself: with this code the
// transaction counts as not committed.
constexpr unsigned kErrorDeadlock = 1213;
// `ejecutaPreparada` prepares a statement once more and retries a single time when execution fails
// with this code.
constexpr unsigned kErrorReprepare = 1615;
// Recorded by `Connect` when no client handle can be made and by `ejecuta` when there is no
// connection.
constexpr int kErrorSinConexion = 2006;

// Milliseconds since midnight as "HH:MM:SS", with the milliseconds dropped. 3723500 gives s =
// 3723, which prints "01:02:03". Hours do not wrap: 90000000 ms prints "25:00:00".
std::string hora(std::int32_t ms) {
    char buf[16];
    int s = ms / 1000;
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
    return buf;
}

// A number the server takes as an exact decimal: the shortest text that
// reads back as the same double (1.005 stays "1.005"), never in exponent form.
std::string decimal(double n) {
    // `to_chars` in fixed form with no precision gives the shortest fixed text that reads back as
    // the same double, so 1e20 becomes "100000000000000000000". 512 bytes hold any finite double
    // written this way. On failure it returns "", and the only caller filters out non-finite
    // values first.
    char buf[512];
    auto r = std::to_chars(buf, buf + sizeof buf, n, std::chars_format::fixed);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string();
}

// The first n words of a statement.
std::vector<std::string> palabras(std::string_view sql, std::size_t n) {
    // A word ends at blank space or at ';'. After a ';' no further word can start, so reading
    // stops at the first semicolon: "RELEASE SAVEPOINT a;" gives {"RELEASE", "SAVEPOINT", "a"}.
    // The result is shorter than n when the statement runs out.
    std::vector<std::string> out;
    std::size_t i = 0;
    while (out.size() < n) {
        while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
        std::size_t j = i;
        while (j < sql.size() && !std::isspace(static_cast<unsigned char>(sql[j])) && sql[j] != ';') ++j;
        if (j == i) break;
        out.push_back(std::string(sql.substr(i, j - i)));
        i = j;
    }
    return out;
}

// Reads a leading integer and ignores what follows, so "13:05" gives 13. Text that does not start
// with a number leaves 0.
std::int64_t entero(std::string_view s) {
    std::int64_t n = 0;
    std::from_chars(s.data(), s.data() + s.size(), n);
    return n;
}

// Like `entero`: a leading decimal number, or 0 when there is none.
double real(std::string_view s) {
    double d = 0;
    std::from_chars(s.data(), s.data() + s.size(), d);
    return d;
}

// A TINYINT of display length 1 is read as a logical value. Callers test this before `esEntero`,
// which would otherwise claim the same column as an integer.
bool esLogico(const MYSQL_FIELD& f) { return f.type == MYSQL_TYPE_TINY && f.length == 1; }

bool esEntero(enum_field_types t) {
    switch (t) {
        case MYSQL_TYPE_TINY:
        case MYSQL_TYPE_SHORT:
        case MYSQL_TYPE_LONG:
        case MYSQL_TYPE_LONGLONG:
        case MYSQL_TYPE_INT24:
        case MYSQL_TYPE_YEAR:
        case MYSQL_TYPE_BIT: return true;
        default: return false;
    }
}

// The first 10 characters must be an ISO date, or the result is the empty date. With at least 19
// characters the time is read at the fixed positions of "YYYY-MM-DD HH:MM:SS": "… 13:05:09" gives
// (13*60+5)*60+9 = 47109 s, stored as 47109000 ms.
Value fecha(std::string_view s) {
    if (s.size() < 10) return Value::emptyDate();
    auto d = parseIso(s.substr(0, 10));
    if (!d) return Value::emptyDate();
    if (s.size() < 19) return Value::date(*d);
    int h = static_cast<int>(entero(s.substr(11, 2))), m = static_cast<int>(entero(s.substr(14, 2))),
        sec = static_cast<int>(entero(s.substr(17, 2)));
    return Value::timestamp(*d, ((h * 60 + m) * 60 + sec) * 1000);
}

// A column's value from its text (or its double).
Value valor(const MYSQL_FIELD& f, const char* p, unsigned long n, bool nulo, const double* doble = nullptr) {
    // A null DATE column still comes back as a date (the empty one), so date columns stay
    // date-typed. A DECIMAL with no decimals becomes an integer and any other DECIMAL a double.
    // FLOAT/DOUBLE take the bound double when the prepared path supplies one. A DATETIME read as a
    // non-empty plain date is turned into a timestamp at 0 ms.
    const bool esFecha = f.type == MYSQL_TYPE_DATE || f.type == MYSQL_TYPE_NEWDATE;
    if (nulo) return esFecha ? Value::emptyDate() : Value();
    std::string_view s(p ? p : "", n);
    if (esLogico(f)) return Value::logical(entero(s) != 0);
    if (esEntero(f.type)) return Value::integer(entero(s));
    switch (f.type) {
        case MYSQL_TYPE_DECIMAL:
        case MYSQL_TYPE_NEWDECIMAL:
            if (f.decimals == 0) return Value::integer(entero(s));
            return Value::number(real(s));
        case MYSQL_TYPE_FLOAT:
        case MYSQL_TYPE_DOUBLE: return Value::number(doble ? *doble : real(s));
        case MYSQL_TYPE_DATE:
        case MYSQL_TYPE_NEWDATE: return fecha(s.substr(0, 10));
        case MYSQL_TYPE_DATETIME:
        case MYSQL_TYPE_TIMESTAMP: {
            Value v = fecha(s);
            return v.isDate() && !v.isEmptyDate() ? Value::timestamp(v.asDay(), 0) : v;
        }
        default: return Value::text(s);
    }
}

// A column's type in the program's terms ("" for an expression).
std::string tipoDeclarado(const MYSQL_FIELD& f) {
    // A column with no originating table (a computed expression) has no declared type.
    // VARCHAR/CHAR take `f.length` as the client reports it, so a column of length 40 reads
    // "VARCHAR(40)".
    if (!f.org_table || !*f.org_table) return {};
    if (esLogico(f)) return "BOOLEAN";
    if (esEntero(f.type)) return "INTEGER";
    switch (f.type) {
        case MYSQL_TYPE_DECIMAL:
        case MYSQL_TYPE_NEWDECIMAL: return "DECIMAL(15," + std::to_string(f.decimals) + ")";
        case MYSQL_TYPE_FLOAT:
        case MYSQL_TYPE_DOUBLE: return "REAL";
        case MYSQL_TYPE_DATE:
        case MYSQL_TYPE_NEWDATE: return "DATE";
        case MYSQL_TYPE_DATETIME:
        case MYSQL_TYPE_TIMESTAMP: return "DATETIME";
        case MYSQL_TYPE_VARCHAR:
        case MYSQL_TYPE_VAR_STRING:
        case MYSQL_TYPE_STRING: return "VARCHAR(" + std::to_string(f.length) + ")";
        default: return "TEXT";
    }
}

// A storage-class digit per value (1 integer, 2 real, 3 text, 5 null), as
// the SQLite connection describes a row.
char claseDe(const Value& v) {
    // `Execute` builds one string of these digits per row: a row (5, 1.5, "x", nil) becomes
    // "1235". An empty date counts as null and a logical as an integer.
    if (v.isNil() || v.isEmptyDate()) return '5';
    if (v.isInteger() || v.isLogical()) return '1';
    if (v.isNumber()) return '2';
    return '3';
}

}  // namespace

// One cached server-side prepared statement and its parameter count, checked before binding. The
// destructor closes the handle, so dropping an entry from the cache (evicted, removed after an
// error, or cleared) frees it on the server.
struct TMariaDbDataSource::Sentencia {
    std::string sql;
    MYSQL_STMT* st = nullptr;
    unsigned long parametros = 0;
    ~Sentencia() {
        if (st) mysql_stmt_close(st);
    }
};

TMariaDbDataSource::TMariaDbDataSource() { lAllowProcessMessages = false; }

// `Disconnect` may roll back an open transaction while the object is being destroyed; both error
// flags are turned off before that happens.
TMariaDbDataSource::~TMariaDbDataSource() {
    lAbortOnErrors = false;
    lDisplayErrors = false;
    Disconnect();
}

// Connection ------------------------------------------------------------------------

bool TMariaDbDataSource::Connect(const Servidor& s) {
    // Drops any earlier handle, open transaction and cached statements first, so a second
    // `Connect` starts clean. The connection text built here leaves the password out, and the
    // password itself is registered as a secret. `cConnect_` starts as the bare server text;
    // `SetEmpresa` later extends it.
    Disconnect();
    servidor_ = s;
    registerSecret(s.password);
    conexion_ = "mariadb://" + s.user + "@" + s.host + ":" + std::to_string(s.port) + "/" + s.database;
    cConnect_ = conexion_;
    nLastError_ = 0;
    cLastError_.clear();
    my_ = mysql_init(nullptr);
    if (!my_) {
        anota(kErrorSinConexion, "mysql_init");
        return false;
    }
    // Sets latin1 on the client side, as the session statement does on the server side. Connecting
    // gives up after 10 seconds.
    mysql_optionsv(my_, MYSQL_SET_CHARSET_NAME, "latin1");
    unsigned int espera = 10;
    mysql_optionsv(my_, MYSQL_OPT_CONNECT_TIMEOUT, &espera);
    // The session holds the open company: never reconnect behind its back.
    my_bool reconecta = 0;
    mysql_optionsv(my_, MYSQL_OPT_RECONNECT, &reconecta);
    // Rows found, not only those changed, as SQLite counts them.
    const unsigned long opciones = CLIENT_FOUND_ROWS | CLIENT_MULTI_RESULTS;
    if (!mysql_real_connect(my_, s.host.c_str(), s.user.c_str(), s.password.c_str(), s.database.c_str(), s.port,
                            nullptr, opciones)) {
        anota(static_cast<int>(mysql_errno(my_)), mysql_error(my_));
        // Connection failures are only collected in `errors_`; nothing is reported through
        // `informa` here.
        errors_.push_back({"MARIADB:" + cConnect_, cLastError_, nLastError_});
        mysql_close(my_);
        my_ = nullptr;
        return false;
    }
    // A new session has no date-format variables yet, so clearing the cached key makes the next
    // statement send them.
    formatoEnviado_.clear();
    // Run directly rather than through `ejecuta`, so the session setup is neither translated nor
    // preceded by the date-format step. It also sets @tallyra_empresa to NULL, so no company is
    // selected until `SetEmpresa`.
    if (!ejecutaTexto(kSesion, nullptr)) {
        errors_.push_back({"MARIADB:" + std::string(kSesion), cLastError_, nLastError_});
        mysql_close(my_);
        my_ = nullptr;
        return false;
    }
    // Table names are read only after the session is set up. A failure here does not fail the
    // connection.
    leeTablas();
    return true;
}

bool TMariaDbDataSource::lConnected() const { return my_ != nullptr; }

void TMariaDbDataSource::Disconnect() {
    if (!my_) return;
    // An open transaction ends as not committed, so `OnTransactionEnd` callbacks hear false. The
    // statements are released before the handle they belong to is closed.
    if (enTransaccion_) finTransaccion(false);
    olvidaPreparadas();
    mysql_close(my_);
    my_ = nullptr;
}

// False when never connected. Since reconnecting is turned off, a lost connection stays lost.
bool TMariaDbDataSource::Ping() { return my_ && mysql_ping(my_) == 0; }

bool TMariaDbDataSource::SetEmpresa(int codigo) {
    // A code of 0 or less clears the company (NULL). Code 12 sends "SET @tallyra_empresa = 12" and
    // makes `cConnect_` end in "?empresa=12". When the statement fails, `cConnect_` keeps its
    // previous value.
    std::string valor = codigo > 0 ? std::to_string(codigo) : std::string("NULL");
    if (!ejecuta("SET @tallyra_empresa = " + valor, nullptr, nullptr, {})) return false;
    // The connection text names the company: what is remembered per company
    // file (the entry numbers issued) is remembered per company here.
    cConnect_ = conexion_ + (codigo > 0 ? "?empresa=" + valor : std::string());
    return true;
}

void TMariaDbDataSource::leeTablas() {
    // Without raising: the names only help the translation.
    RowSet rs;
    // Called after connecting and after each script, since a script may create tables. A failure
    // leaves the translator's list unchanged.
    if (!ejecutaTexto("SHOW FULL TABLES", &rs)) return;
    std::vector<std::string> nombres;
    for (const Value& r : rs.rows->items)
        if (!r.items().empty()) nombres.push_back(r.items().front().asText());
    traductor_.setTablas(nombres);
}

// Statements -------------------------------------------------------------------------

void TMariaDbDataSource::anota(int codigo, std::string mensaje) {
    nLastError_ = codigo;
    cLastError_ = std::move(mensaje);
}

void TMariaDbDataSource::informa(std::string_view operation) { reportError("MARIADB", operation); }

// Recognises "SAVEPOINT x", "RELEASE x" and "RELEASE SAVEPOINT x", ignoring case. Up to four words
// are read, so a longer statement matches none of these counts. "RELEASE SAVEPOINT" with no name
// is not a release.
TMariaDbDataSource::Punto TMariaDbDataSource::puntoDeGuardado(std::string_view sql) {
    std::vector<std::string> w = palabras(sql, 4);
    if (w.size() == 2 && equalsNoCase(w[0], "SAVEPOINT")) return {Punto::Guarda, w[1]};
    if (w.size() == 2 && equalsNoCase(w[0], "RELEASE") && !equalsNoCase(w[1], "SAVEPOINT"))
        return {Punto::Libera, w[1]};
    if (w.size() == 3 && equalsNoCase(w[0], "RELEASE") && equalsNoCase(w[1], "SAVEPOINT"))
        return {Punto::Libera, w[2]};
    return {};
}

bool TMariaDbDataSource::ejecuta(std::string_view sql, const Params* params, RowSet* out,
                                 std::string_view operation) {
    // Cleared first so that, after any call, the error fields and affected-row count describe this
    // statement alone.
    nLastError_ = 0;
    cLastError_.clear();
    nAffectedRows_ = 0;
    if (!my_) {
        anota(kErrorSinConexion, ansi(u8"No hay conexión con el servidor"));
        informa(operation.empty() ? sql : operation);
        return false;
    }
    // A savepoint outside a transaction begins one and its release commits
    // it, as on a company file; the server would commit each statement alone.
    const Punto punto = puntoDeGuardado(sql);
    // This starts a transaction through a nested `ejecuta` call ("START TRANSACTION" is no
    // savepoint) and then still runs the SAVEPOINT itself. Only the releasing of this outermost
    // name commits; inner savepoints and releases go to the server unchanged.
    if (punto.orden == Punto::Guarda && !enTransaccion_) {
        if (!ejecutaNativo("START TRANSACTION", nullptr, nullptr)) return false;
        enTransaccion_ = true;
        puntoExterior_ = punto.nombre;
    } else if (punto.orden == Punto::Libera && enTransaccion_ && !puntoExterior_.empty() &&
               equalsNoCase(punto.nombre, puntoExterior_)) {
        puntoExterior_.clear();
        return CommitTrans();
    }
    // Sends the date format only when it changed since the last send on this session.
    formatoDeFechas();
    std::string texto = lTraducir ? traductor_.traduce(sql) : std::string(sql);
    // Statements with values go through the prepared path. Those without go as plain text, which
    // also reads every result set.
    bool ok = params && !params->empty() ? ejecutaPreparada(texto, *params, out) : ejecutaTexto(texto, out);
    // The server may have ended the transaction by itself: a statement that
    // commits implicitly (DDL), or a deadlock that rolled it back.
    if (enTransaccion_) {
        // Starting from "in transaction" means a failed status read leaves the flag as it is. When
        // the server shows no transaction, callbacks hear committed unless the error was the
        // deadlock code: an implicit commit by DDL gives true, a deadlock gives false.
        unsigned int estado = SERVER_STATUS_IN_TRANS;
        mariadb_get_infov(my_, MARIADB_CONNECTION_SERVER_STATUS, &estado);
        if (!(estado & SERVER_STATUS_IN_TRANS)) finTransaccion(ok || nLastError_ != static_cast<int>(kErrorDeadlock));
    }
    if (!ok) informa(operation.empty() ? sql : operation);
    return ok;
}

void TMariaDbDataSource::formatoDeFechas() {
    // The key joins format and epoch with a newline; the variables are sent again only when it
    // differs from the last key sent. It calls `ejecutaPreparada` directly, so it never comes back
    // through `ejecuta`.
    const DateFormat f = sqlDateFormat();
    std::string clave = f.format + '\n' + std::to_string(f.epoch);
    if (clave == formatoEnviado_) return;
    formatoEnviado_ = std::move(clave);
    if (!ejecutaPreparada("SET @tallyra_formato_fecha = ?, @tallyra_epoca = ?",
                          {Value::text(f.format), Value::integer(f.epoch)}, nullptr)) {
        // Tried again with the next statement, whose own answer stands.
        formatoEnviado_.clear();
        nLastError_ = 0;
        cLastError_.clear();
    }
}

// Turns translation off for one statement. The `Restaura` destructor puts back the earlier setting
// on every return path. Savepoint handling and the date-format step still apply.
bool TMariaDbDataSource::ejecutaNativo(std::string_view sql, const Params* params, RowSet* out) {
    const bool traducir = lTraducir;
    lTraducir = false;
    struct Restaura {
        bool& b;
        bool v;
        ~Restaura() { b = v; }
    } restaura{lTraducir, traducir};
    return ejecuta(sql, params, out, {});
}

bool TMariaDbDataSource::ejecutaTexto(const std::string& sql, RowSet* out) {
    // `mysql_next_result` gives 0 while more results follow, -1 at the end and above 0 on error,
    // which ends the loop in failure.
    if (mysql_real_query(my_, sql.data(), sql.size()) != 0) {
        anota(static_cast<int>(mysql_errno(my_)), mysql_error(my_));
        return false;
    }
    int siguiente = 0;
    do {
        MYSQL_RES* res = mysql_store_result(my_);
        if (res) {
            if (out) {
                const unsigned int n = mysql_num_fields(res);
                MYSQL_FIELD* campos = mysql_fetch_fields(res);
                // Names and types come from the first result set that has columns; rows of later
                // sets are appended under those names.
                if (out->names.empty()) {
                    for (unsigned int c = 0; c < n; ++c) {
                        out->names.emplace_back(campos[c].name);
                        out->types.push_back(tipoDeclarado(campos[c]));
                    }
                }
                while (MYSQL_ROW fila = mysql_fetch_row(res)) {
                    unsigned long* largos = mysql_fetch_lengths(res);
                    std::vector<Value> r;
                    r.reserve(n);
                    for (unsigned int c = 0; c < n; ++c)
                        r.push_back(valor(campos[c], fila[c], largos[c], fila[c] == nullptr));
                    out->rows->items.push_back(Value::array(std::move(r)));
                }
            }
            mysql_free_result(res);
        } else if (mysql_field_count(my_) != 0) {
            anota(static_cast<int>(mysql_errno(my_)), mysql_error(my_));
            return false;
        } else {
            nAffectedRows_ = static_cast<std::int64_t>(mysql_affected_rows(my_));
            if (nAffectedRows_ > 0) cambios_ += nAffectedRows_;
            if (std::uint64_t id = mysql_insert_id(my_)) ultimoId_ = id;
        }
        siguiente = mysql_next_result(my_);
    } while (siguiente == 0);
    if (siguiente > 0) {
        anota(static_cast<int>(mysql_errno(my_)), mysql_error(my_));
        return false;
    }
    return true;
}

// Least-recently-used cache keyed by the exact SQL text: a hit moves the entry to the front. When
// preparing fails, the new entry is destroyed (its handle closed) and nullptr is returned with the
// error recorded.
TMariaDbDataSource::Sentencia* TMariaDbDataSource::preparada(const std::string& sql) {
    for (auto it = preparadas_.begin(); it != preparadas_.end(); ++it)
        if ((*it)->sql == sql) {
            preparadas_.splice(preparadas_.begin(), preparadas_, it);
            return preparadas_.front().get();
        }
    auto s = std::make_unique<Sentencia>();
    s->sql = sql;
    s->st = mysql_stmt_init(my_);
    if (!s->st) {
        anota(static_cast<int>(mysql_errno(my_)), mysql_error(my_));
        return nullptr;
    }
    if (mysql_stmt_prepare(s->st, sql.data(), sql.size()) != 0) {
        anota(static_cast<int>(mysql_stmt_errno(s->st)), mysql_stmt_error(s->st));
        return nullptr;
    }
    s->parametros = mysql_stmt_param_count(s->st);
    preparadas_.push_front(std::move(s));
    if (preparadas_.size() > kPreparadasMax) preparadas_.pop_back();
    return preparadas_.front().get();
}

void TMariaDbDataSource::olvidaPreparadas() { preparadas_.clear(); }

// The loop runs a second time only for the reprepare retry. Since the text, integer and bind
// vectors are sized before binding, the pointers put into `MYSQL_BIND` stay valid until execution.
bool TMariaDbDataSource::ejecutaPreparada(const std::string& sql, const Params& params, RowSet* out) {
    for (int intento = 0;; ++intento) {
        Sentencia* s = preparada(sql);
        if (!s) return false;
        if (s->parametros != params.size()) {
            anota(1210, "the statement has " + std::to_string(s->parametros) + " parameters and " +
                            std::to_string(params.size()) + " values were given");
            return false;
        }
        // The values, kept alive until the statement has run.
        std::vector<MYSQL_BIND> b(params.size());
        std::vector<std::string> textos(params.size());
        std::vector<long long> enteros(params.size());
        for (std::size_t i = 0; i < params.size(); ++i) {
            const Value& v = params[i].deref();
            MYSQL_BIND& x = b[i];
            std::memset(&x, 0, sizeof x);
            auto texto = [&](std::string t, enum_field_types tipo) {
                textos[i] = std::move(t);
                x.buffer_type = tipo;
                x.buffer = textos[i].data();
                x.buffer_length = textos[i].size();
            };
            switch (v.type()) {
                case ValueType::Nil: x.buffer_type = MYSQL_TYPE_NULL; break;
                case ValueType::Logical:
                case ValueType::Number:
                    // Logical and Number share this case. A non-integral number goes as exact
                    // decimal text (NaN and infinities as NULL). Integers, and logicals as 1/0, go
                    // as 64-bit integers.
                    if (v.isNumber() && !v.isInteger()) {
                        if (std::isfinite(v.asNumber()))
                            texto(decimal(v.asNumber()), MYSQL_TYPE_NEWDECIMAL);
                        else
                            x.buffer_type = MYSQL_TYPE_NULL;
                        break;
                    }
                    enteros[i] = v.isLogical() ? (v.asLogical() ? 1 : 0) : v.asInteger();
                    x.buffer_type = MYSQL_TYPE_LONGLONG;
                    x.buffer = &enteros[i];
                    break;
                case ValueType::Text: texto(v.asText(), MYSQL_TYPE_STRING); break;
                case ValueType::Date:
                    if (v.isEmptyDate())
                        x.buffer_type = MYSQL_TYPE_NULL;
                    else
                        texto(toIso(v.asDay()), MYSQL_TYPE_STRING);
                    break;
                // Timestamps go as "YYYY-MM-DD HH:MM:SS" text, so their milliseconds are not sent.
                case ValueType::Timestamp:
                    texto(toIso(v.asDay()) + " " + hora(v.asMillis()), MYSQL_TYPE_STRING);
                    break;
                default:
                    anota(1210, "parameter " + std::to_string(i + 1) + ": this value cannot be bound");
                    return false;
            }
        }
        MYSQL_STMT* st = s->st;
        if (mysql_stmt_bind_param(st, b.data()) != 0 || mysql_stmt_execute(st) != 0) {
            unsigned int codigo = mysql_stmt_errno(st);
            anota(static_cast<int>(codigo), mysql_stmt_error(st));
            // A statement whose tables changed since it was prepared: once more.
            if (codigo == kErrorReprepare && intento == 0) {
                preparadas_.remove_if([&](const auto& p) { return p.get() == s; });
                continue;
            }
            // A statement that lost its connection cannot be used again.
            if (codigo >= 2000) preparadas_.remove_if([&](const auto& p) { return p.get() == s; });
            return false;
        }
        nAffectedRows_ = static_cast<std::int64_t>(mysql_stmt_affected_rows(st));
        if (nAffectedRows_ > 0) cambios_ += nAffectedRows_;
        if (std::uint64_t id = mysql_stmt_insert_id(st)) ultimoId_ = id;
        bool ok = true;
        // A `continue` inside this do-while jumps to the condition, so a result with no columns
        // moves on to the next result.
        do {
            MYSQL_RES* meta = mysql_stmt_result_metadata(st);
            if (!meta) continue;
            const unsigned int n = mysql_num_fields(meta);
            MYSQL_FIELD* campos = mysql_fetch_fields(meta);
            if (out && out->names.empty()) {
                for (unsigned int c = 0; c < n; ++c) {
                    out->names.emplace_back(campos[c].name);
                    out->types.push_back(tipoDeclarado(campos[c]));
                }
            }
            // Stores the whole result on the client before fetching. Doubles are bound natively.
            // Every other column is read as text into a 64-byte buffer.
            if (mysql_stmt_store_result(st) != 0) {
                anota(static_cast<int>(mysql_stmt_errno(st)), mysql_stmt_error(st));
                mysql_free_result(meta);
                ok = false;
                break;
            }
            std::vector<MYSQL_BIND> r(n);
            std::vector<std::vector<char>> buffers(n);
            std::vector<double> dobles(n);
            std::vector<unsigned long> largos(n);
            std::vector<my_bool> nulos(n), errores(n);
            for (unsigned int c = 0; c < n; ++c) {
                MYSQL_BIND& x = r[c];
                std::memset(&x, 0, sizeof x);
                x.length = &largos[c];
                x.is_null = &nulos[c];
                x.error = &errores[c];
                if (campos[c].type == MYSQL_TYPE_DOUBLE || campos[c].type == MYSQL_TYPE_FLOAT) {
                    x.buffer_type = MYSQL_TYPE_DOUBLE;
                    x.buffer = &dobles[c];
                } else {
                    buffers[c].resize(64);
                    x.buffer_type = MYSQL_TYPE_STRING;
                    x.buffer = buffers[c].data();
                    x.buffer_length = buffers[c].size();
                }
            }
            mysql_stmt_bind_result(st, r.data());
            for (;;) {
                int rc = mysql_stmt_fetch(st);
                if (rc == MYSQL_NO_DATA) break;
                // A value longer than its buffer makes the fetch report truncation rather than 1,
                // so the loop goes on and the long-text branch below reads the column again.
                if (rc == 1) {
                    anota(static_cast<int>(mysql_stmt_errno(st)), mysql_stmt_error(st));
                    ok = false;
                    break;
                }
                // Rows are still fetched when not wanted, so the result is drained before the next
                // one.
                if (!out) continue;
                std::vector<Value> fila;
                fila.reserve(n);
                for (unsigned int c = 0; c < n; ++c) {
                    if (r[c].buffer_type == MYSQL_TYPE_DOUBLE) {
                        fila.push_back(valor(campos[c], nullptr, 0, nulos[c], &dobles[c]));
                        continue;
                    }
                    // A 200-byte text reports length 200, above the 64-byte buffer, and is fetched
                    // again through a 200-byte buffer.
                    if (!nulos[c] && largos[c] > buffers[c].size()) {
                        // A long text: read whole into a buffer of its size.
                        std::vector<char> largo(largos[c]);
                        MYSQL_BIND y = r[c];
                        y.buffer = largo.data();
                        y.buffer_length = largo.size();
                        mysql_stmt_fetch_column(st, &y, c, 0);
                        fila.push_back(valor(campos[c], largo.data(), largos[c], false));
                        continue;
                    }
                    fila.push_back(valor(campos[c], buffers[c].data(), largos[c], nulos[c]));
                }
                out->rows->items.push_back(Value::array(std::move(fila)));
            }
            mysql_stmt_free_result(st);
            mysql_free_result(meta);
        } while (ok && mysql_stmt_next_result(st) == 0);
        return ok;
    }
}

bool TMariaDbDataSource::Execute(std::string_view sql, std::string_view operation, Rows* rows,
                                 std::vector<std::string>* types) {
    // Rows are collected only when rows or type strings are asked for. Each row is moved into
    // `rows`, and its class string is appended to `types`.
    WaitCursor ocupado;
    RowSet rs;
    if (!ejecuta(sql, nullptr, rows || types ? &rs : nullptr, operation)) return false;
    for (Value& r : rs.rows->items) {
        if (types) {
            std::string t;
            for (const Value& v : r.items()) t += claseDe(v);
            types->push_back(std::move(t));
        }
        if (rows) rows->push_back(std::move(r.items()));
    }
    return true;
}

bool TMariaDbDataSource::Execute(std::string_view sql, const Params& params, Rows* rows, std::string_view operation) {
    WaitCursor ocupado;
    RowSet rs;
    // Like the other `Execute`, without type strings; an empty `params` takes the plain-text path.
    if (!ejecuta(sql, &params, rows ? &rs : nullptr, operation)) return false;
    if (rows)
        for (Value& r : rs.rows->items) rows->push_back(std::move(r.items()));
    return true;
}

bool TMariaDbDataSource::ExecuteScript(std::string_view sql, Rows* rows) {
    bool ok = true;
    // Statements run in order and stop at the first failure. Rows of every statement land in the
    // one `rows`. Table names are read again even after a failure.
    for (const std::string& s : mariadb::sentenciasDeGuion(sql))
        if (!(ok = Execute(s, std::string_view(), rows))) break;
    leeTablas();
    return ok;
}

bool TMariaDbDataSource::Query(std::string_view sql, const Params& params, RowSet& out) {
    // `out` is reset before running. On failure its rows are cleared, but any column names already
    // read stay.
    out = RowSet();
    if (ejecuta(sql, &params, &out, {})) return true;
    out.rows->items.clear();
    return false;
}

Rows TMariaDbDataSource::QueryArray(std::string_view sql, const Params& params, std::vector<std::string>* names) {
    RowSet rs;
    // A failure and an empty result both give no rows.
    if (!Query(sql, params, rs)) return {};
    if (names) *names = rs.names;
    Rows out;
    out.reserve(rs.rows->items.size());
    for (Value& r : rs.rows->items) out.push_back(std::move(r.items()));
    return out;
}

// The first row, or an empty `Row` when there is none or the query failed.
Row TMariaDbDataSource::QueryRow(std::string_view sql, const Params& params) {
    Rows rows = QueryArray(sql, params);
    return rows.empty() ? Row() : std::move(rows.front());
}

// Transactions --------------------------------------------------------------------------

bool TMariaDbDataSource::BeginTrans() {
    if (enTransaccion_) {
        // The server would commit the open one silently: refused, as SQLite does.
        nLastError_ = 1;
        cLastError_ = "cannot start a transaction within a transaction";
        informa("START TRANSACTION");
        return false;
    }
    // The flag is set only after the server accepted the statement.
    bool ok = ejecutaNativo("START TRANSACTION", nullptr, nullptr);
    if (ok) enTransaccion_ = true;
    return ok;
}

bool TMariaDbDataSource::CommitTrans() {
    // On success, `ejecuta` has usually already ended the flagged transaction through its
    // server-status check. The flag test here keeps the callbacks from running twice.
    bool ok = ejecuta("COMMIT", nullptr, nullptr, {});
    if (ok && enTransaccion_) finTransaccion(true);
    return ok;
}

bool TMariaDbDataSource::RollBackTrans() {
    // If the flag is still set once ROLLBACK has run, `Fin` ends the transaction as not committed,
    // even when the statement failed. Only a transaction open before the call is affected.
    bool abierta = enTransaccion_;
    // Whatever the answer, the server keeps nothing of it.
    struct Fin {
        TMariaDbDataSource& ds;
        bool abierta;
        ~Fin() {
            if (abierta && ds.enTransaccion_) ds.finTransaccion(false);
        }
    } fin{*this, abierta};
    return ejecuta("ROLLBACK", nullptr, nullptr, {});
}

bool TMariaDbDataSource::OnTransactionEnd(std::function<void(bool committed)> f) {
    // Callbacks are accepted only while a transaction is flagged open; otherwise the function is
    // not kept.
    if (!enTransaccion_ || !f) return false;
    finTransaccion_.push_back(std::move(f));
    return true;
}

void TMariaDbDataSource::finTransaccion(bool confirmada) {
    // The flag and the list are cleared before any callback runs, so a callback can begin a new
    // transaction or register new callbacks without touching this round. Callbacks run in reverse
    // order of registration.
    enTransaccion_ = false;
    puntoExterior_.clear();
    std::vector<std::function<void(bool)>> avisos;
    avisos.swap(finTransaccion_);
    for (auto it = avisos.rbegin(); it != avisos.rend(); ++it) (*it)(confirmada);
}

// Description -------------------------------------------------------------------------------

std::vector<std::string> TMariaDbDataSource::GetTables() {
    std::vector<std::string> out = nombresDeTablas("SHOW FULL TABLES");
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> TMariaDbDataSource::TablasEmpresa() {
    std::vector<std::string> out;
    // Base tables named "emp_…" give their names without the prefix: "emp_Asientos" gives
    // "Asientos". A table named just "emp_" is skipped.
    for (const std::string& n : nombresDeTablas("SHOW FULL TABLES WHERE Table_type = 'BASE TABLE'"))
        if (n.size() > 4 && n.compare(0, 4, "emp_") == 0) out.push_back(n.substr(4));
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> TMariaDbDataSource::nombresDeTablas(std::string_view sql) {
    std::vector<std::string> out;
    RowSet rs;
    // Untranslated; a failure gives an empty list.
    if (!ejecutaNativo(sql, nullptr, &rs)) return out;
    for (const Value& r : rs.rows->items)
        if (!r.items().empty()) out.push_back(r.items().front().asText());
    return out;
}

std::vector<ColumnInfo> TMariaDbDataSource::Columnas(std::string_view tabla) {
    // The name as the server writes it.
    std::string nombre(tabla);
    // The last server table name matching the given one without regard to case decides the
    // spelling; with no match, the name is used as given.
    for (const std::string& t : GetTables())
        if (equalsNoCase(t, tabla)) nombre = t;
    const char* sql =
        "SELECT COLUMN_NAME, DATA_TYPE, COLUMN_TYPE, EXTRA FROM information_schema.COLUMNS "
        "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? ORDER BY ORDINAL_POSITION";
    const char* clave =
        "SELECT COLUMN_NAME FROM information_schema.KEY_COLUMN_USAGE WHERE TABLE_SCHEMA = DATABASE() "
        "AND TABLE_NAME = ? AND CONSTRAINT_NAME = 'PRIMARY' ORDER BY ORDINAL_POSITION";
    auto filas = [&](const char* consulta, const std::string& tabla) {
        RowSet rs;
        Params p{Value::text(tabla)};
        Rows out;
        if (ejecutaNativo(consulta, &p, &rs))
            for (Value& r : rs.rows->items) out.push_back(std::move(r.items()));
        return out;
    };
    // When an "emp_" table of that name exists, the columns come from the named object, but
    // auto-numbering and keys come from the base table. Key positions skip its "Empresa" column: a
    // base key (Empresa, Numero) gives Numero position 1.
    Rows columnas = filas(sql, nombre), base = filas(sql, "emp_" + nombre);
    // A company table's keys and numbering are those of its base table,
    // without the company column.
    const bool vista = !base.empty();
    if (!vista) base = columnas;
    Rows claves = filas(clave, vista ? "emp_" + nombre : nombre);
    std::vector<ColumnInfo> out;
    for (const Row& c : columnas) {
        const std::string& n = c[0].asText();
        if (equalsNoCase(n, "RowId")) continue;
        std::string dato = lowerAscii(c[1].asText()), completo = upperAscii(c[2].asText());
        bool autoNumero = false;
        for (const Row& b : base)
            if (equalsNoCase(b[0].asText(), n))
                autoNumero = lowerAscii(b[3].asText()).find("auto_increment") != std::string::npos;
        std::string tipo;
        // TINYINT(1) maps to BOOLEAN; any other type containing "int" maps to INTEGER when
        // auto-numbered, else INT. Types not listed keep their full upper-case text, such as
        // "DECIMAL(15,2)".
        if (dato == "tinyint" && completo.rfind("TINYINT(1)", 0) == 0)
            tipo = "BOOLEAN";
        else if (dato.find("int") != std::string::npos)
            tipo = autoNumero ? "INTEGER" : "INT";
        else if (dato == "double" || dato == "float")
            tipo = "REAL";
        else if (dato == "date")
            tipo = "DATE";
        else if (dato == "datetime" || dato == "timestamp")
            tipo = "DATETIME";
        else if (dato.find("text") != std::string::npos)
            tipo = "TEXT";
        else
            tipo = completo;
        int pk = 0, pos = 0;
        for (const Row& k : claves) {
            if (vista && equalsNoCase(k[0].asText(), "Empresa")) continue;
            ++pos;
            if (equalsNoCase(k[0].asText(), n)) pk = pos;
        }
        out.push_back({n, tipo, pk});
    }
    return out;
}

// Only the low 32 bits of the last generated id are returned. The id stays from the last statement
// that generated one.
std::int32_t TMariaDbDataSource::LastInsertRowId() const { return static_cast<std::int32_t>(ultimoId_); }

bool TMariaDbDataSource::InsertaFilas(std::string_view tabla, const std::vector<std::string>& columnas,
                                      const Rows& filas, std::size_t porLote) {
    if (columnas.empty() || filas.empty()) return true;
    // The server takes up to 65535 values per statement.
    porLote = std::max<std::size_t>(1, std::min(porLote, 60000 / columnas.size()));
    for (std::size_t i = 0; i < filas.size(); i += porLote) {
        const std::size_t n = std::min(porLote, filas.size() - i);
        Params valores;
        valores.reserve(n * columnas.size());
        for (std::size_t f = 0; f < n; ++f) {
            const Row& fila = filas[i + f];
            // Short rows are padded with NULL, and extra values in a row are ignored. Batches are
            // untranslated, and the method stops at the first failing batch; rows already inserted
            // remain.
            for (std::size_t c = 0; c < columnas.size(); ++c) valores.push_back(c < fila.size() ? fila[c] : Value());
        }
        if (!ejecutaNativo(mariadb::insercionVarias(tabla, columnas, n), &valores, nullptr)) return false;
    }
    return true;
}

// The data sets' view --------------------------------------------------------------------------

bool MariaDbConnection::query(std::string_view sql, const std::vector<Value>& params, RowSet& out) {
    return source_.Query(sql, params, out);
}

bool MariaDbConnection::execute(std::string_view sql, const std::vector<Value>& params) {
    return source_.Execute(sql, params);
}

std::string MariaDbConnection::lastError() const {
    // The newest collected error's message when there is one, otherwise the source's last error
    // text.
    if (!source_.aErrors().empty()) return source_.aErrors().back().message;
    return source_.UltimoError();
}

}  // namespace tallyra
