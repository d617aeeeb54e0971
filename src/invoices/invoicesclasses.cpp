#include "invoices/invoicesclasses.h"

#include "framework/registry.h"
#include "invoices/fldfactura.h"
#include "invoices/fldfacturas.h"

namespace tallyra {

void registerInvoicesClasses() {
    registerPage<TFldFactura>("TFldFactura");
    registerPage<TFldFacturas>("TFldFacturas");
}

}  // namespace tallyra
