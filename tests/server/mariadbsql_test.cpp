// The translation of the program's SQLite statements for the server, and
// the splitting of the server's SQL scripts (no server needed).
#include <gtest/gtest.h>

#include "server/mariadbsql.h"

namespace tallyra::mariadb {
namespace {

// Each case pairs an SQLite statement with the exact text traduce must answer. Blanks left by
// removed words stay in the output, so "INSERT OR REPLACE INTO" becomes "REPLACE" followed by
// three spaces, and the expected strings must keep those blanks.
TEST(TraductorSql, RewritesWhatMariaDbSaysOtherwise) {
    TraductorSql t;
    // These names drive the case correction of table names: "apuntes", "APUNTES", "CONFIG",
    // "config" and "facturas" in the cases come out as "Apuntes", "Config" and "Facturas". Names
    // not in the list, such as Retenciones, t, x and u, stay exactly as written.
    t.setTablas({"Apuntes", "Config", "Facturas", "emp_Config"});
    // kUno is the common tail written after the converted operand on each side of LIKE in the two
    // LIKE cases. It is compared literally, so a change to how traduce builds that conversion must
    // be mirrored here.
    const std::string kUno = ", _binary X'5BC02DFF5D', _binary X'C0') USING ascii) COLLATE ascii_general_ci ";
    const std::pair<std::string, std::string> casos[] = {
        {"INSERT OR REPLACE INTO Retenciones (Asiento) VALUES (?)", "REPLACE   INTO Retenciones (Asiento) VALUES (?)"},
        {"insert or ignore into x values (1)", "insert  ignore into x values (1)"},
        {"SELECT TOTAL(Importe) FROM apuntes", "SELECT COALESCE(SUM(Importe), 0) FROM Apuntes"},
        {"SELECT CAST(substr(Fecha, 6, 2) AS INTEGER), CAST(x AS TEXT), CAST(y AS REAL) FROM t",
         "SELECT CAST(substr(Fecha, 6, 2) AS SIGNED), CAST(x AS CHAR), CAST(y AS DOUBLE) FROM t"},
        {"SELECT a AS text FROM t", "SELECT a AS text FROM t"},
        {"UPDATE t SET a = 1 WHERE \"b\" IS ? AND c IS NULL", "UPDATE t SET a = 1 WHERE \"b\" <=> ? AND c IS NULL"},
        {"UPDATE CONFIG SET AsientoID = MAX(AsientoID, IFNULL(?, AsientoID)) + 1",
         "UPDATE Config SET AsientoID = GREATEST(AsientoID, IFNULL(?, AsientoID)) + 1"},
        {"SELECT MAX(Codigo) FROM t", "SELECT MAX(Codigo) FROM t"},
        {"SELECT MIN(a, (SELECT MAX(b) FROM t)) FROM u", "SELECT LEAST(a, (SELECT MAX(b) FROM t)) FROM u"},
        {"SELECT Concat(Codigo, ': ', Nombre) FROM t", "SELECT CONCAT_WS('', Codigo, ': ', Nombre) FROM t"},
        // LIKE with ASCII letters without case and the bytes from 0xC0 up as one; upper and lower
        // change ASCII letters only.
        {"SELECT 1 FROM t WHERE Nombre LIKE ? ESCAPE '\\'",
         "SELECT 1 FROM t WHERE CONVERT(REGEXP_REPLACE(CAST(Nombre AS BINARY)" + kUno + "LIKE "
         "CONVERT(REGEXP_REPLACE(CAST(? AS BINARY)" + kUno + "ESCAPE '\\'"},
        {"SELECT 1 FROM t WHERE t.a || 'x' NOT LIKE lower(?) || '%' AND b = 1",
         "SELECT 1 FROM t WHERE CONVERT(REGEXP_REPLACE(CAST(t.a || 'x' AS BINARY)" + kUno + "NOT LIKE "
         "CONVERT(REGEXP_REPLACE(CAST(CONVERT(CAST(lower(CONVERT(CAST(? AS BINARY) USING ascii)) AS BINARY) USING "
         "latin1) COLLATE latin1_nopad_bin || '%' AS BINARY)" + kUno + "AND b = 1"},
        {"SELECT last_insert_rowid()", "SELECT LAST_INSERT_ID()"},
        {"INSERT INTO \"Terceros\" DEFAULT VALUES", "INSERT INTO \"Terceros\" () VALUES ()"},
        {"SELECT rowid, \"Nombre\" FROM \"config\" WHERE rowid = ?",
         "SELECT RowId, \"Nombre\" FROM \"Config\" WHERE RowId = ?"},
        {"SELECT f.rowid FROM facturas f ORDER BY f.rowid", "SELECT f.RowId FROM Facturas f ORDER BY f.RowId"},
        // Texts, quoted names of other things and comments stay as they are.
        {"SELECT 'INSERT OR REPLACE apuntes TOTAL(' -- concat(a, b)\nFROM APUNTES",
         "SELECT 'INSERT OR REPLACE apuntes TOTAL(' -- concat(a, b)\nFROM Apuntes"},
        {"SELECT 'it''s', \"a\"\"b\" FROM t", "SELECT 'it''s', \"a\"\"b\" FROM t"},
        // A column named as a table is only its case: columns are found without regard to it.
        {"SELECT apuntes.config FROM apuntes", "SELECT Apuntes.config FROM Apuntes"},
    };
    // The streamed source statement names the failing case in the test output.
    for (const auto& [de, a] : casos) EXPECT_EQ(t.traduce(de), a) << de;
    // Remembered: the same answer again.
    EXPECT_EQ(t.traduce(casos[2].first), casos[2].second);
    const std::string columnas = t.traduce("SELECT name FROM pragma_table_info(?)");
    EXPECT_NE(columnas.find("FROM (SELECT"), std::string::npos);
    EXPECT_NE(columnas.find("information_schema.COLUMNS"), std::string::npos);
    EXPECT_NE(columnas.find("TABLE_NAME = ?) AS pragma_table_info"), std::string::npos);
}

// sentenciasDeGuion turns a script into its statements. insercionVarias builds one multi-row
// INSERT.
TEST(TraductorSql, ScriptsSplitAtTheirDelimiter) {
    // CR LF and leading blanks are dropped. A ';' inside quotes or inside a trailing comment does
    // not end a statement, so the comment stays in the second statement's text. The empty
    // statements from ";;" are dropped, and the last statement is kept without a terminator.
    EXPECT_EQ(sentenciasDeGuion("SELECT 1;\r\n  SELECT ';' -- a; comment\n;;\nSELECT 2"),
              (std::vector<std::string>{"SELECT 1", "SELECT ';' -- a; comment", "SELECT 2"}));
    // "DELIMITER //" makes "//" the terminator, so the procedure body's semicolons stay in one
    // statement. "DELIMITER ;" restores the semicolon. Neither DELIMITER line, nor the leading
    // comment-only header, becomes a statement.
    EXPECT_EQ(sentenciasDeGuion("-- header\nSET a = 1;\nDELIMITER //\nCREATE PROCEDURE p() BEGIN SELECT 1; SELECT 2; "
                                "END //\n\nDELIMITER ;\nSELECT \"x;y\";"),
              (std::vector<std::string>{"SET a = 1", "CREATE PROCEDURE p() BEGIN SELECT 1; SELECT 2; END",
                                        "SELECT \"x;y\""}));
    // A script of only blanks and a comment yields no statements.
    EXPECT_TRUE(sentenciasDeGuion("  \n-- nothing\n").empty());
    // The embedded double quote in the table name is doubled, and each column is quoted. One "(?,
    // ?)" group is written per row: 2 columns and 2 rows give two groups.
    EXPECT_EQ(insercionVarias("t\"x", {"a", "b"}, 2), "INSERT INTO \"t\"\"x\" (\"a\", \"b\") VALUES (?, ?), (?, ?)");
}

}  // namespace
}  // namespace tallyra::mariadb
