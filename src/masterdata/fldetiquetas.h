// The entry labels page (TFldEtiquetas) and dialog (TFrmEtiquetas): free
// tags of up to ten letters or digits that entries carry by name. A label
// an entry carries is not deleted; renaming it renames it in every entry,
// once the user agrees, in the save's own transaction.
#pragma once

#include <string>

#include "masterdata/fldcatalogo.h"
#include "shell/frminput.h"

namespace tallyra {

class TEdit;

class TFldEtiquetas : public TFldCatalogo {
    Q_OBJECT
public:
    static constexpr int kHelpId = 104000;
    explicit TFldEtiquetas(QWidget* parent = nullptr);

protected:
    std::vector<BrowseColumn> Columnas() override;
    void ColumnasListado(TReport& rep) override;
    std::unique_ptr<TFormInput> Dialogo() override;
    std::optional<std::string> NoBorrable() override;
    void Rechaza(const std::string& mensaje) override;
};

class TFrmEtiquetas : public TFormInput {
    Q_OBJECT
public:
    TFrmEtiquetas(QWidget* owner, DataSet* ds);
    void CreateForm() override;
    // Remembers the name being edited and whether an entry carries it.
    bool PreEdit() override;
    // An empty name beeps and keeps the focus; a name another label has is refused.
    void Accept() override;
    // A label in use whose name changed: renamed in every entry, or the save undone.
    bool PostEdit() override;

    TEdit* oNombre = nullptr;

private:
    std::string anterior_;
    bool usada_ = false;
};

}  // namespace tallyra
