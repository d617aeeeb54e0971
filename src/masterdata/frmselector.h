// What the account and third-party selectors share: one dialog kept for the
// whole run, a navigator (first, previous, next, last, "Añadir (Ins)",
// "Refrescar (F5)"), the range list, the tool buttons, a read-only grid with
// a filter bar that sorts by its headers, and the keys: Enter selects, Insert
// adds, Escape leaves, F3 clears the column filters, F5 reloads, A and S step
// through the ranges (a beep at either end).
#pragma once

#include <QPointer>
#include <string>
#include <vector>

#include "framework/form.h"

class QComboBox;
class QHBoxLayout;
class QToolButton;

namespace tallyra {

class SelectorModelo;
class TBrowse;
class TContaServicios;

class TFrmSelector : public TForm {
    Q_OBJECT
public:
    explicit TFrmSelector(QWidget* owner);
    void CreateForm() override;

    TBrowse* oBrowse = nullptr;
    QComboBox* oRango = nullptr;
    QToolButton* oBtnPrimero = nullptr;
    QToolButton* oBtnAnterior = nullptr;
    QToolButton* oBtnSiguiente = nullptr;
    QToolButton* oBtnUltimo = nullptr;
    QToolButton* oBtnAnadir = nullptr;
    QToolButton* oBtnRefrescar = nullptr;
    QToolButton* oBtnSeleccionar = nullptr;
    QToolButton* oBtnSalir = nullptr;
    QToolButton* oBtnFiltros = nullptr;

    // Enter, the select button or a double click: closes with the current row.
    void Seleccionar();
    // F3: the column filters go.
    virtual void QuitaFiltros();
    // F5: the list is read again (filters, range and order stay).
    void DSRefresh();
    // The range list's item (from 1) is shown.
    virtual void SetRango(int rango);
    // Insert: a new record (each selector its own).
    virtual void Insert() = 0;
    // The keys of the table above; true when consumed.
    bool Tecla(int key, Qt::KeyboardModifiers modifiers);

protected:
    // F3, F5 and Insert from any control of the dialog that does not use them.
    void keyPressEvent(QKeyEvent* e) override;
    virtual SelectorModelo& modelo() = 0;
    virtual std::string textoRango() const = 0;
    // The grid's columns (after the grid is bound to the list).
    virtual void columnas() = 0;
    // Extra tool buttons, after the three common ones.
    virtual void botones(QHBoxLayout*) {}
    // Starts a lookup: the first range, no filters, no order.
    void reinicia();
    // Reloads the list and shows the dialog modally: true when a row was chosen.
    bool muestra();
    // The text of one of the grid's filter-bar boxes.
    void filtro(int columna, const std::string& texto);

    TContaServicios* srv_ = nullptr;
};

}  // namespace tallyra
