// A fresh company file made from the template and opened on the data
// services, with small helpers to put journal lines, invoices and cash-basis
// records into it and to read its tables back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/date.h"
#include "core/interaction.h"
#include "services_fixture.h"

namespace tallyra::test {

class EmpresaTest : public CompanyFileTest {
protected:
    void SetUp() override {
        CompanyFileTest::SetUp();
        if (HasFatalFailure()) return;
        periodo(2024);
    }

    void exec(std::string_view sql, const Params& p = {}) { db().Execute(sql, p); }
    std::int64_t entero(std::string_view sql, const Params& p = {}) { return db().QueryValue(sql, p).asInteger(); }
    // One text of the file ("" for anything else).
    std::string texto(std::string_view sql, const Params& p = {}) {
        Value v = db().QueryValue(sql, p);
        return v.isText() ? v.asText() : std::string();
    }

    // One journal line; its date as 'YYYY-MM-DD'.
    std::int64_t linea(std::int64_t asiento, std::string_view fecha, std::string_view cuenta, std::string_view tipo,
                       double importe, std::string_view diario = "1") {
        exec("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Tipo, Importe, Concepto) VALUES (?, ?, ?, ?, ?, ?, 'x')",
             {Value::integer(asiento), Value::text(diario), Value::text(fecha), Value::text(cuenta), Value::text(tipo),
              Value::number(importe)});
        return db().LastInsertRowId();
    }

    // Every row of the tables as one text, to compare a file before and after a write.
    std::string volcado(std::initializer_list<const char*> tablas) {
        std::string out;
        for (const char* t : tablas) {
            out += std::string("[") + t + "]";
            for (const Row& r : db().QueryArray(std::string("SELECT * FROM ") + t + " ORDER BY rowid")) {
                for (const Value& v : r) {
                    if (v.isText()) out += v.asText();
                    else if (v.isNumber()) out += std::to_string(v.asNumber());
                    else if (v.isDate()) out += std::to_string(v.asDay());
                    else if (v.isLogical()) out += v.asLogical() ? "T" : "F";
                    out += "|";
                }
                out += "\n";
            }
        }
        return out;
    }

    ScopedRecordingInteraction ui;
};

inline const std::string kCrLf = "\r\n";

inline bool empiezaPor(const std::string& s, const std::string& head) { return s.rfind(head, 0) == 0; }
inline bool terminaEn(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace tallyra::test
