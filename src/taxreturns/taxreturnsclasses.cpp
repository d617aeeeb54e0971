#include "taxreturns/taxreturnsclasses.h"

#include "framework/registry.h"
#include "taxreturns/frmaeat190.h"
#include "taxreturns/frmaeat340.h"
#include "taxreturns/frmaeat347print.h"

namespace tallyra {

void registerTaxreturnsClasses() {
    registerDialog<TFrmAeat347Print>("TFrmAeat347Print");
    registerDialog<TFrmAeat190>("TFrmAeat190");
    registerDialog<TFrmAeat340>("TFrmAeat340");
    registerDialog<TFrmClaveOpInfo>("TFrmClaveOpInfo");
}

}  // namespace tallyra
