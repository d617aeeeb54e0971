// The server variant's tests: one private MariaDB server for the whole test
// program (test_support/mariadbserver.h) with the server database installed
// from data/servidor.txt; each test starts from a server without companies
// and without super users, on a data root of its own (the build's template
// and installation settings), with the recording interaction and a scripted
// main window.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "server/mariadbcontaservicios.h"
#include "server/mariadbesquema.h"
#include "services/company_fixture.h"
#include "services/services_fixture.h"
#include "test_support/mariadbserver.h"

namespace tallyra::test {

// The server of the test program, started before the first test.
class ServidorPruebas : public ::testing::Environment {
public:
    void SetUp() override {
        server_ = std::make_unique<MariaDbServer>();
        if (!server_->running()) return;
        TMariaDbDataSource ds;
        if (!ds.Connect(datos())) {
            error_ = "cannot connect: " + ds.UltimoError();
            return;
        }
        if (!InstalaEsquemaServidor(ds, std::filesystem::path(TALLYRA_SOURCE_DIR) / "data", error_) && error_.empty())
            error_ = "the server database did not install";
    }
    void TearDown() override { server_.reset(); }

    static TMariaDbDataSource::Servidor datos() {
        return {server_->host(), MariaDbServer::kDatabase, server_->port(), MariaDbServer::kUser,
                MariaDbServer::kPassword};
    }
    // Why the tests cannot run ("" when they can).
    static std::string motivo() {
        if (!server_ || !server_->running()) return server_ ? server_->skipReason() : "no server";
        return error_;
    }
    static MariaDbServer& server() { return *server_; }

private:
    static inline std::unique_ptr<MariaDbServer> server_;
    static inline std::string error_;
};

class MariaDbTest : public DataRootTest {
protected:
    void SetUp() override {
        DataRootTest::SetUp();
        if (std::string m = ServidorPruebas::motivo(); !m.empty()) GTEST_SKIP() << m;
        admin = std::make_unique<TMariaDbDataSource>();
        admin->lAbortOnErrors = true;
        admin->lDateAsString = true;
        admin->lDisplayErrors = false;
        ASSERT_TRUE(admin->Connect(ServidorPruebas::datos())) << admin->UltimoError();
        // A server without companies and without super users.
        admin->Execute("SET @tallyra_sin_saldos = 1");
        for (const std::string& t : admin->TablasEmpresa())
            admin->Execute("DELETE FROM \"emp_" + t + "\" WHERE Empresa <> 0");
        admin->Execute("DELETE FROM emp_Usuarios");
        admin->Execute("UPDATE emp_Config SET Version = ?", {Value::integer(TContaServicios::kDBVersion)});
        admin->Execute("SET @tallyra_sin_saldos = NULL");
        srv = nuevo();
    }
    void TearDown() override {
        srv.reset();
        admin.reset();
        DataRootTest::TearDown();
    }

    // A data-services object of the server variant with the scripted window.
    std::unique_ptr<TMariaDbContaServicios> nuevo() {
        auto s = std::make_unique<TMariaDbContaServicios>();
        s->SetCompanyUi(&ui);
        return s;
    }
    bool conecta(TMariaDbContaServicios& s) {
        auto d = ServidorPruebas::datos();
        return s.Conectar(d.host, d.database, d.port, d.user, d.password);
    }
    // A connected object with a new company open; its code.
    int empresaAbierta(TMariaDbContaServicios& s, int codigo = 0) {
        EXPECT_TRUE(conecta(s));
        EXPECT_TRUE(s.CrearEmpresa(codigo)) << s.cErrorMsg;
        EXPECT_TRUE(s.AbrirEmpresa(codigo)) << s.cErrorMsg;
        return codigo;
    }

    std::filesystem::path dataDir() const { return root.path() / "Data"; }

    ScopedRecordingInteraction recorder;
    ScriptedUi ui;
    std::unique_ptr<TMariaDbDataSource> admin;  // the test's own connection (no company)
    std::unique_ptr<TMariaDbContaServicios> srv;
};

}  // namespace tallyra::test
