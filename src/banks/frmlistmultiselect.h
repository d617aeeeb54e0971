// The check-list dialog (TFrmListMultiSelect): a flat list of lines, each
// with its check box, "Todos" and "Ninguno" to tick or clear them all, and
// "Aceptar" or "Cancelar". The rules' XML import offers the records of a
// file in it (SELRECS); the reconciliation assistant uses it too. Closing
// only hides it, so the caller reads the ticks afterwards.
#pragma once

#include <string>
#include <vector>

#include "framework/form.h"

class QPushButton;
class QTreeWidget;

namespace tallyra {

class TFrmListMultiSelect : public TForm {
    Q_OBJECT
public:
    static constexpr int kHelpId = 103054;
    explicit TFrmListMultiSelect(QWidget* owner = nullptr);
    void CreateForm() override;

    void Clear();
    // One line, ticked or not.
    void AddItem(const std::string& texto, bool marcado = true);
    int Count() const;
    bool Checked(int i) const;
    void SetChecked(int i, bool marcado);
    // "Todos" ticks every line, "Ninguno" clears them.
    void Todos();
    void Ninguno();

    QTreeWidget* oTree = nullptr;
    QPushButton* oBtnOk = nullptr;
    QPushButton* oBtnCancel = nullptr;
    QPushButton* oBtnTodos = nullptr;
    QPushButton* oBtnNinguno = nullptr;
};

// Offers the lines ticked in the check list captioned "Selecciones los
// regisros a importar"; true when the user confirmed, `elegidos` then
// telling which lines are ticked.
bool SELRECS(const std::vector<std::string>& lineas, std::vector<bool>& elegidos, QWidget* owner = nullptr);

}  // namespace tallyra
