// The program's connection class and its one configuration (see mydatasource.h).
#include "services/mydatasource.h"

namespace tallyra {

// Ownership passes to the caller through the unique_ptr, and the connection leaves here with the
// same settings as any connection configured in place, not yet connected.
void ConfigureDataSource(TMyDataSource& ds, int version, std::string_view password, std::string_view path) {
    ds.lAbortOnErrors = true;
    ds.lAllowProcessMessages = false;
    ds.lDateAsString = true;
    ds.lDisplayErrors = false;
    ds.nVersion = version;
    ds.SetPassword(std::string(password));
    ds.SetConnect(std::string(path));
}

std::unique_ptr<TMyDataSource> NewDataSource(int version, std::string_view password, std::string_view path) {
    auto ds = std::make_unique<TMyDataSource>();
    ConfigureDataSource(*ds, version, password, path);
    return ds;
}

}  // namespace tallyra
