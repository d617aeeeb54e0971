// The rule wizard as the bank-movements page opens it, by its class name
// (TFrmAutomBcoAsist): the rules' data set (on the movement's rule when
// editing), the movement with its bank's label and ledger account, then a
// new rule or the rule edited; each answers whether a rule was saved. While
// the program has no wizard, the page answers the pending message.
#pragma once

#include <string>

#include "framework/dataset.h"
#include "services/record.h"

namespace tallyra {

class AsistenteAutomatismo {
public:
    virtual ~AsistenteAutomatismo() = default;
    virtual void SetReglas(DataSet* oRs) = 0;
    virtual void SetRegBancoInfo(const Record& registro, const std::string& banco, const std::string& cuenta) = 0;
    virtual bool Alta() = 0;
    virtual bool Edicion() = 0;
};

}  // namespace tallyra
