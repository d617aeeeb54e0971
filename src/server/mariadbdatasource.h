// The connection of the server variant: a MariaDB server reached through
// MariaDB Connector/C, standing in for the program's SQLite connection so
// that the data services' queries, the entry and invoice objects and the
// data sets run on it unchanged (they are written in SQLite's dialect; the
// translator of mariadbsql.h bridges what differs).
//
// Text travels as latin1, which the server takes for Windows-1252: the
// program's bytes pass unchanged both ways. Values are bound to prepared
// statements, never written into the statement text; rows come back as the
// program's values by the columns' types (dates as dates, TINYINT(1) as
// logical, DECIMAL with decimals as numbers, whole numbers as integers).
//
// Errors are handled as the SQLite connection handles them: recorded in the
// error list as "MARIADB:" + the statement, shown when lDisplayErrors, raised
// as a run-time error (subsystem "MARIADB") when lAbortOnErrors.
//
// The session is the company's: the server's views of the company tables
// show the rows of the company set with SetEmpresa (see data/server). As on
// a company file, a savepoint outside a transaction begins one and its
// release commits it; the session carries the program's date format for
// the server's dtoc and ctod.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/dataconnection.h"
#include "server/mariadbsql.h"
#include "services/mydatasource.h"

struct st_mysql;
struct st_mysql_stmt;

namespace tallyra {

class TMariaDbDataSource : public TMyDataSource {
public:
    struct Servidor {
        std::string host;
        std::string database;
        unsigned port = 3306;
        std::string user;
        std::string password;
    };

    TMariaDbDataSource();
    ~TMariaDbDataSource() override;

    // Connects and prepares the session (latin1, the SQLite-like SQL modes,
    // no company). False when it cannot: the reason is the error list's last
    // entry (never raised). The password is registered as a secret.
    bool Connect(const Servidor& servidor);
    const Servidor& servidor() const { return servidor_; }
    bool lConnected() const override;
    void Disconnect() override;
    // True while the server answers.
    bool Ping();

    // The company the session's views show (0 or less: none, the views are empty).
    bool SetEmpresa(int codigo);

    // Statements (see datasource.h); each runs under the busy state.
    bool Execute(std::string_view sql, std::string_view operation = {}, Rows* rows = nullptr,
                 std::vector<std::string>* types = nullptr) override;
    bool Execute(std::string_view sql, const Params& params, Rows* rows = nullptr,
                 std::string_view operation = {}) override;
    bool Execute2(std::string_view sql, const Params& params, Rows* rows = nullptr) {
        return Execute(sql, params, rows);
    }
    // Every statement of the text in turn (split at ";", "DELIMITER x"
    // lines honoured); stops at the first failure.
    bool ExecuteScript(std::string_view sql, Rows* rows = nullptr) override;
    Rows QueryArray(std::string_view sql, const Params& params = {},
                    std::vector<std::string>* columnNames = nullptr) override;
    Row QueryRow(std::string_view sql, const Params& params = {}) override;
    // A query's rows with its column names and types, as a data set takes them.
    bool Query(std::string_view sql, const Params& params, RowSet& out);

    bool BeginTrans() override;
    bool CommitTrans() override;
    bool RollBackTrans() override;
    bool InTransaction() const override { return enTransaccion_; }
    bool OnTransactionEnd(std::function<void(bool committed)> f) override;
    bool EnTransaccion() const { return enTransaccion_; }

    // The server's tables and views, in name order.
    std::vector<std::string> GetTables() override;
    // The company tables: X for every base table "emp_X", in name order.
    std::vector<std::string> TablasEmpresa();
    // Columns of a table or view as a data set needs them: declared types in
    // the program's terms, keys without the company column.
    std::vector<ColumnInfo> Columnas(std::string_view tabla);

    // LAST_INSERT_ID(): the last number the server gave an AUTO_INCREMENT
    // column on this connection.
    std::int32_t LastInsertRowId() const override;

    // Inserts rows into one table through prepared multi-row statements of
    // up to `porLote` rows; the columns are quoted.
    bool InsertaFilas(std::string_view tabla, const std::vector<std::string>& columnas, const Rows& filas,
                      std::size_t porLote = 200);

    std::int64_t nTotalChanges() const override { return cambios_; }

    // The server's last error text and number.
    std::string UltimoError() const { return cLastError_; }
    int UltimoCodigo() const { return nLastError_; }

    // Statements are translated from the program's dialect unless switched
    // off (the variant's own statements are written for the server).
    bool lTraducir = true;

    // The connection's Connector/C handle (tests).
    st_mysql* Handle() const { return my_; }

private:
    struct Sentencia;
    struct Punto {
        enum Orden { Ninguna, Guarda, Libera } orden = Ninguna;
        std::string nombre;
    };
    // SAVEPOINT x / RELEASE [SAVEPOINT] x, else none.
    static Punto puntoDeGuardado(std::string_view sql);
    bool ejecuta(std::string_view sql, const Params* params, RowSet* out, std::string_view operation);
    // The program's date format, for the server's dtoc and ctod, set on the
    // session when it changed.
    void formatoDeFechas();
    // The same untranslated (the variant's own statements, the catalogue).
    bool ejecutaNativo(std::string_view sql, const Params* params, RowSet* out);
    bool ejecutaTexto(const std::string& sql, RowSet* out);
    std::vector<std::string> nombresDeTablas(std::string_view sql);
    bool ejecutaPreparada(const std::string& sql, const Params& params, RowSet* out);
    Sentencia* preparada(const std::string& sql);
    void olvidaPreparadas();
    void anota(int codigo, std::string mensaje);
    void informa(std::string_view operation);
    void finTransaccion(bool confirmada);
    void leeTablas();

    st_mysql* my_ = nullptr;
    Servidor servidor_;
    std::string conexion_;  // the server's connection text, without the company
    mariadb::TraductorSql traductor_;
    std::list<std::unique_ptr<Sentencia>> preparadas_;  // most recently used first
    bool enTransaccion_ = false;
    std::string puntoExterior_;
    std::string formatoEnviado_;  // the date format the session has  // the savepoint that began the open transaction
    std::vector<std::function<void(bool)>> finTransaccion_;
    std::uint64_t ultimoId_ = 0;
    std::int64_t cambios_ = 0;  // rows written through this connection
};

// The data sets' view of a server connection.
class MariaDbConnection : public DataConnection {
public:
    explicit MariaDbConnection(TMariaDbDataSource& source) : source_(source) {}

    bool query(std::string_view sql, const std::vector<Value>& params, RowSet& out) override;
    bool execute(std::string_view sql, const std::vector<Value>& params) override;
    std::int64_t lastInsertRowId() override { return source_.LastInsertRowId(); }
    std::int64_t affectedRows() override { return source_.nAffectedRows(); }
    std::int64_t totalChanges() override { return source_.nTotalChanges(); }
    std::vector<ColumnInfo> tableColumns(std::string_view table) override { return source_.Columnas(table); }
    std::string lastError() const override;
    void clearErrors() override { source_.ClearErrors(); }
    bool beginTransaction() override { return source_.BeginTrans(); }
    bool commitTransaction() override { return source_.CommitTrans(); }
    bool rollbackTransaction() override { return source_.RollBackTrans(); }

private:
    TMariaDbDataSource& source_;
};

}  // namespace tallyra
