// A data root with the data-services object connected to its general
// database, a scripted main window (title, pages, login dialog, chooser) and
// a recording interaction; helpers to add users, read a company file's whole
// content and compare files byte for byte.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/interaction.h"
#include "services/companyui.h"
#include "services/login.h"
#include "services/sqlitecontaservicios.h"
#include "services_fixture.h"
#include "test_support/files.h"

namespace tallyra::test {

// The main window as a test scripts it. The login dialog types the queued
// credentials in turn (and cancels when they run out).
class ScriptedUi : public CompanyUi {
public:
    std::string title;
    int pagesClosed = 0;
    bool pagesRefuse = false;  // a page that will not close
    std::deque<std::pair<std::string, std::string>> typed;
    int dialogs = 0;
    std::string dialogCompany, dialogUser;
    long choice = -1;
    std::vector<std::vector<std::string>> offered;
    std::string chooserTitle;

    void setTitle(const std::string& t) override { title = t; }
    bool closePages() override {
        ++pagesClosed;
        return !pagesRefuse;
    }
    bool login(TContaServicios& srv, const std::string& empresa, const std::string& usuario) override {
        ++dialogs;
        dialogCompany = empresa;
        dialogUser = usuario;
        LoginAttempts attempts(srv);
        while (!typed.empty()) {
            auto [name, password] = typed.front();
            typed.pop_front();
            switch (attempts.attempt(name, password)) {
                case LoginAttempts::Result::Accepted: return true;
                case LoginAttempts::Result::Exhausted: return false;
                case LoginAttempts::Result::Retry: break;
            }
        }
        return false;
    }
    long choose(const std::string& t, int, const std::vector<Column>&,
                const std::vector<std::vector<std::string>>& rows) override {
        chooserTitle = t;
        offered = rows;
        return choice;
    }
};

class CompanyTest : public DataRootTest {
protected:
    void SetUp() override {
        DataRootTest::SetUp();
        srv = std::make_unique<TSqliteContaServicios>();
        srv->SetCompanyUi(&ui);
        ASSERT_TRUE(srv->Conectar());
    }
    void TearDown() override {
        srv.reset();
        DataRootTest::TearDown();
    }

    std::filesystem::path dataDir() const { return root.path() / "Data"; }
    std::string data(const std::string& name) const { return pathToAnsi(dataDir() / name); }

    // A company made as the companies page makes one: created from the
    // template, then given its name.
    std::string crea(const std::string& nombre) {
        std::string temp;
        EXPECT_TRUE(srv->CrearEmpresa(temp));
        return srv->RenombrarEmpresa(temp, nombre, true);
    }

    // A connection of the program's kind on a file.
    std::unique_ptr<TMyDataSource> conecta(const std::string& file) {
        auto ds = srv->NuevaConexion(file);
        EXPECT_TRUE(ds->Connect());
        return ds;
    }

    void addUser(const std::string& file, const std::string& code, const std::string& name,
                 const std::string& password, bool admin, bool readOnly, bool noExport) {
        auto ds = conecta(file);
        ds->Execute("INSERT INTO Usuarios (Codigo, Nombre, Clave, EsAdmin, SoloLectura, Exportacion) "
                    "VALUES (?, ?, ?, ?, ?, ?)",
                    Params{Value::text(code), Value::text(name), Value::text(passwordDigest(name, password)),
                           Value::logical(admin), Value::logical(readOnly), Value::logical(noExport)});
        ds->Disconnect();
    }

    // Every row of every table, each as its quoted column values.
    static std::map<std::string, std::vector<std::string>> dump(TMyDataSource& ds) {
        std::map<std::string, std::vector<std::string>> out;
        for (const std::string& t : ds.GetTables()) {
            std::string expr;
            for (const Row& c : ds.QueryArray("SELECT name FROM pragma_table_info(?)", {Value::text(t)}))
                expr += (expr.empty() ? "" : " || '|' || ") + std::string("quote(\"") + c.front().asText() + "\")";
            auto& rows = out[t];
            for (const Row& r : ds.QueryArray("SELECT " + expr + " FROM \"" + t + "\" ORDER BY rowid"))
                rows.push_back(r.front().asText());
        }
        return out;
    }
    std::map<std::string, std::vector<std::string>> dumpFile(const std::string& file) {
        auto ds = conecta(file);
        auto d = dump(*ds);
        ds->Disconnect();
        return d;
    }

    // Messages shown with a text that contains `part`.
    int shown(const std::string& part) const {
        int n = 0;
        for (const auto& m : recorder.messages) n += m.text.find(part) != std::string::npos;
        return n;
    }

    ScopedRecordingInteraction recorder;
    ScriptedUi ui;
    std::unique_ptr<TSqliteContaServicios> srv;
};

}  // namespace tallyra::test
