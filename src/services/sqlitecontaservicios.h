// The data-services variant over SQLite files: every company is one
// enciphered database file in the data folder, General.db beside them is the
// template and the store of default rows. The main window instantiates this
// class. Opening, creating, sending and receiving companies and the login
// build on the checks and connections given here.
#pragma once

#include <string>

#include "services/contaservicios.h"

namespace tallyra {

class TSqliteContaServicios : public TContaServicios {
public:
    static constexpr const char* kTituloApertura = "Apertura de empresa";
    // Shown when a company file's schema version differs from the program's.
    static std::string VersionIncompatible();

    TSqliteContaServicios() = default;

    bool HayEmpresaActiva() override { return EstaConectado(); }

    // The schema version check of an open company file: a Config row whose
    // Version differs from DBVersion is refused with the version message
    // (titled "Apertura de empresa"); a Config without rows passes. A file
    // whose Config cannot be read is refused with the database's error.
    bool CompruebaVersion(TMyDataSource& ds);
};

}  // namespace tallyra
