/*
 * Binds a group of radio buttons to a data field. Buttons get group ids 1 to n in item order,
 * GetOption scans for the checked one, and a toggle to "on" writes that position to the field
 * unless loading_ is set or there is no data set. LoadFromField and SetOption carry the field's
 * number back to the buttons.
 */
#include "framework/radiomenu.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

#include "framework/qtext.h"

namespace tallyra {

TRadioMenu::TRadioMenu(QWidget* parent, std::string dataField, std::string_view ansiTitle,
                       const std::vector<std::string>& ansiItems)
    : QGroupBox(toQString(ansiTitle), parent) {
    cDataField = std::move(dataField);
    auto* layout = new QVBoxLayout(this);
    auto* group = new QButtonGroup(this);
    for (const std::string& item : ansiItems) {
        auto* b = new QRadioButton(toQString(item), this);
        // The id is the 1-based position, the same numbering GetOption and Button use.
        group->addButton(b, static_cast<int>(buttons_.size()) + 1);
        layout->addWidget(b);
        buttons_.push_back(b);
    }
    // idToggled fires for both the button turning off and the one turning on. Only the "on" signal
    // stores, so each change writes once.
    connect(group, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on && !loading_ && oDataSet()) StoreToField();
    });
}

int TRadioMenu::GetOption() const {
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->isChecked()) return static_cast<int>(i) + 1;
    return 0;
}

void TRadioMenu::SetOption(int option) {
    if (QRadioButton* b = Button(option)) {
        b->setChecked(true);
        return;
    }
    // No choice: the exclusive group would keep its checked button.
    for (QRadioButton* b : buttons_) {
        // Exclusivity is dropped for a moment so that the checked button can be cleared, then
        // restored for the user's clicks.
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
}

QRadioButton* TRadioMenu::Button(int option) const {
    return option >= 1 && option <= static_cast<int>(buttons_.size()) ? buttons_[static_cast<std::size_t>(option) - 1]
                                                                      : nullptr;
}

void TRadioMenu::LoadFromField() {
    Value v = fieldValue().deref();
    // A field that is not a number gives 0, which lies outside Button's range and so clears every
    // button.
    SetOption(v.isNumber() ? static_cast<int>(v.asInteger()) : 0);
}

bool TRadioMenu::StoreToField() {
    int option = GetOption();
    // With no button checked, nothing is written and the result is false.
    return option > 0 && putValue(Value::integer(option));
}

}  // namespace tallyra
