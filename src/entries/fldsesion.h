// The working-session page (TFldSesion): the journal lines this user has
// saved since the company was opened, to review, edit, delete and print the
// work of the session.
#pragma once

#include <memory>

#include "entries/listaapuntes.h"
#include "entries/paginasapuntes.h"

class QLabel;

namespace tallyra {

class TFldSesion : public TFldListaApuntes {
    Q_OBJECT
public:
    static constexpr int kHelpId = 205000;

    explicit TFldSesion(QWidget* parent = nullptr);
    ~TFldSesion() override;
    void CreateForm() override;
    void SetOptionLists() override;
    ListaApuntes& Lista() override { return *oSesion; }

    // The account, journal and date of the current line.
    void UpdControls() override;
    void AddAsiento() override;
    void DeleteRecord() override;
    void Report(int tipo);
    void PrintReport() override { Report(1); }
    void PreviewReport() override { Report(2); }
    void ExcelReport() override { Report(3); }

    std::unique_ptr<SesionModelo> oSesion;
    QLabel* oTipo = nullptr;
    QLabel* oFecha = nullptr;
};

}  // namespace tallyra
