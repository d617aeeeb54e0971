// The profit-and-loss page (TFldPyG) and its report dialog
// (TFrmPyGImprimir): the balance sheet's twins (fldbalsit.h).
#pragma once

#include "reports/fldbalsit.h"

namespace tallyra {

class TFldPyG : public TFldLayout {
    Q_OBJECT
public:
    static constexpr int kHelpId = 3010;
    explicit TFldPyG(QWidget* parent = nullptr) : TFldLayout(parent, false) {}
};

class TFrmPyGImprimir : public TFrmLayoutImprimir {
    Q_OBJECT
public:
    explicit TFrmPyGImprimir(QWidget* owner = nullptr) : TFrmLayoutImprimir(owner, false) {}
};

}  // namespace tallyra
