// What the entry-notes dialog (EDITNOTA) decides, without widgets: the
// other data of the entry of a journal line (its free-text note, three
// document links, its labels and its colour) loaded, and written back when
// the user accepts, together with the rows of the calling page that belong
// to the entry. The labels live in the loaded entry object, or in the
// invoice object when the line belongs to an invoice.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tallyra {

class DataSet;
class TAsientoContable;
class TContaServicios;
class TFacturaContable;

class NotasAsiento {
public:
    explicit NotasAsiento(TContaServicios& srv);
    ~NotasAsiento();
    NotasAsiento(const NotasAsiento&) = delete;
    NotasAsiento& operator=(const NotasAsiento&) = delete;

    // Loads the entry's note (RecuperaNota), its object (the invoice object
    // when `iva`), the company's labels and the entry's colour; clears the
    // change flags. An object that cannot be loaded leaves the labels
    // unchangeable (HayEtiquetas false); its error was told.
    void Carga(std::int64_t asiento, bool iva);

    std::int64_t nAsiento = 0;
    std::string cNota;
    std::array<std::string, 3> aUrl;
    std::vector<std::string> aTodas;  // the company's labels (GetEtiquetas)
    int nColor = 0;                   // the entry's colour index, 0 for none
    bool lEtiqModify = false;         // labels changed in this use
    bool lColorModify = false;        // colour chosen in this use

    bool HayEtiquetas() const;
    // The loaded object's labels.
    std::vector<std::string> Etiquetas() const;
    // The loaded object takes these labels (the dialog's tree, whenever it closes).
    void TomaEtiquetas(const std::vector<std::string>& etiquetas);
    // A colour chosen (0 to 6): marks the colour as changed.
    void EligeColor(int color);

    // The note flag: anything but blanks in the note and the links together.
    bool HayNota() const;

    // Accepting: GuardaNota; the labels when changed (GrabaEtiquetas of the
    // loaded object); the colour when changed (CambiaEstadoColor); then each
    // row of `lineas` of the entry (column ASIENTO) takes NOTA, ETIQUETAS
    // and, when the colour changed, COLOR (columns it lacks are skipped).
    // Stops at the first write that fails (the data services told why) and
    // answers false; the dialog then stays open with what was typed.
    bool Acepta(DataSet* lineas);
    // A slot's document was deleted from the server: the slot's stored link,
    // when it is that file's own link `enlace`, is emptied at once, whatever
    // the dialog's answer, and the rows of `lineas` of the entry take the
    // stored note flag. Any other stored link (one typed by hand) stays until
    // the dialog is accepted. False when the write failed (told).
    bool OlvidaEnlace(int hueco, const std::string& enlace, DataSet* lineas);
    // Cancelling: the loaded object ends.
    void Termina();

private:
    std::vector<std::string>* etiquetas() const;
    TContaServicios& srv_;
    std::shared_ptr<TAsientoContable> oAsiento_;
    std::shared_ptr<TFacturaContable> oFactura_;
};

}  // namespace tallyra
