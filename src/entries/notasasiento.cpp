/*
 * Holds one entry's note while the notes dialog edits it. Carga reads the stored note and its
 * three links, loads the entry or its invoice for the labels, all known labels and the entry's
 * colour. The dialog changes the fields, TomaEtiquetas and EligeColor. Acepta stores the note, the
 * labels and the colour, then shows the new flags on the entry's listed rows. OlvidaEnlace clears
 * one stored link on its own, and Termina releases the loaded entry or invoice.
 */
#include "entries/notasasiento.h"

#include "core/interaction.h"
#include "entries/tasientocontable.h"
#include "entries/valores.h"
#include "framework/dataset.h"
#include "invoices/tfacturacontable.h"
#include "services/contaservicios.h"

namespace tallyra {

NotasAsiento::NotasAsiento(TContaServicios& srv) : srv_(srv) {}

NotasAsiento::~NotasAsiento() = default;

void NotasAsiento::Carga(std::int64_t asiento, bool iva) {
    // Ends and releases any entry or invoice of a previous Carga before this entry is loaded.
    Termina();
    nAsiento = asiento;
    const Record nota = srv_.RecuperaNota(asiento);
    cNota = nota.text("Nota");
    aUrl = {nota.text("Url1"), nota.text("Url2"), nota.text("Url3")};
    if (!iva) {
        oAsiento_ = srv_.CargaAsiento(asiento);
        // A line that does not say so may still belong to an invoice.
        if (oAsiento_ && oAsiento_->lError && oAsiento_->lIva) iva = true;
        if (oAsiento_ && oAsiento_->lError) {
            // The error is told only when the entry is not an invoice's; an invoice's entry goes
            // on to load the invoice without a message.
            if (!iva) interaction().stop(oAsiento_->cError, "");
            oAsiento_.reset();
        }
    }
    if (iva) {
        oFactura_ = srv_.CargaFactura(asiento);
        // An invoice that loaded with an error is dropped, and then there are no labels.
        if (oFactura_ && oFactura_->lError) oFactura_.reset();
    }
    aTodas = srv_.GetEtiquetas();
    nColor = 0;
    if (TMyDataSource* db = srv_.GetDSEmpresa()) {
        // The colour is read from the first of the entry's lines that has one; anything not a
        // number from 0 to 6 leaves it at 0.
        const Value color =
            db->QueryValue("SELECT Color FROM Apuntes WHERE Asiento = ? AND Color IS NOT NULL LIMIT 1",
                           {Value::integer(asiento)})
                .deref();
        if (color.isNumber() && color.asInteger() >= 0 && color.asInteger() <= 6)
            nColor = static_cast<int>(color.asInteger());
    }
    lEtiqModify = false;
    lColorModify = false;
}

std::vector<std::string>* NotasAsiento::etiquetas() const {
    // The entry's labels come first and the invoice's second; with neither loaded, Etiquetas is
    // empty and TomaEtiquetas changes nothing.
    if (oAsiento_) return &oAsiento_->aEtiquet;
    if (oFactura_) return &oFactura_->aEtiquet;
    return nullptr;
}

bool NotasAsiento::HayEtiquetas() const { return etiquetas() != nullptr; }

std::vector<std::string> NotasAsiento::Etiquetas() const {
    std::vector<std::string>* e = etiquetas();
    return e ? *e : std::vector<std::string>();
}

void NotasAsiento::TomaEtiquetas(const std::vector<std::string>& nuevas) {
    if (std::vector<std::string>* e = etiquetas()) *e = nuevas;
}

void NotasAsiento::EligeColor(int color) {
    nColor = color;
    lColorModify = true;
}

bool NotasAsiento::HayNota() const {
    // The text and the three links are joined, so the entry counts as having a note when any of
    // them is not blank.
    return !valores::enBlanco(Value::text(cNota + aUrl[0] + aUrl[1] + aUrl[2]));
}

bool NotasAsiento::Acepta(DataSet* lineas) {
    // The flag comes from the values being saved, before anything is written.
    const bool nota = HayNota();
    // The note, the labels and the colour are saved in that order; the first failure returns
    // false, and what was saved before it stays saved.
    if (!srv_.GuardaNota(nAsiento, cNota, aUrl[0], aUrl[1], aUrl[2])) return false;
    if (lEtiqModify) {
        if (oAsiento_ && !oAsiento_->GrabaEtiquetas()) return false;
        if (oFactura_ && !oFactura_->GrabaEtiquetas()) return false;
    }
    if (lColorModify && !srv_.CambiaEstadoColor(nAsiento, nColor)) return false;
    // Without a list, or a list with no ASIENTO column, the saving is all there is to do.
    if (!lineas || lineas->FieldPos("ASIENTO") == 0) return true;
    const auto cuantas = static_cast<std::int64_t>(Etiquetas().size());
    KeepPosition keep(*lineas);
    for (long n = 1; n <= lineas->RecCount(); ++n) {
        if (!lineas->GoTo(n) || lineas->FieldGet("ASIENTO").deref().asInteger() != nAsiento) continue;
        if (lineas->FieldPos("NOTA")) lineas->FieldPut("NOTA", Value::logical(nota));
        // The label count is written only when the labels were loaded, so a 0 never hides a count
        // that was not read.
        if (lineas->FieldPos("ETIQUETAS") && HayEtiquetas()) lineas->FieldPut("ETIQUETAS", Value::integer(cuantas));
        if (lColorModify && lineas->FieldPos("COLOR")) lineas->FieldPut("COLOR", Value::integer(nColor));
        lineas->Update();
    }
    return true;
}

bool NotasAsiento::OlvidaEnlace(int hueco, const std::string& enlace, DataSet* lineas) {
    if (hueco < 1 || hueco > 3) return false;
    const Record guardada = srv_.RecuperaNota(nAsiento);
    // Works on the note as stored, not on cNota and aUrl, so edits not yet accepted are neither
    // saved nor lost.
    std::array<std::string, 3> urls = {guardada.text("Url1"), guardada.text("Url2"), guardada.text("Url3")};
    std::string& url = urls[static_cast<std::size_t>(hueco - 1)];
    const std::string propio = valores::recorta(enlace);
    // The slot is cleared only when its stored link matches the trimmed given one; an empty or
    // different link returns true and changes nothing.
    if (propio.empty() || valores::recorta(url) != propio) return true;
    url.clear();
    const std::string nota = guardada.text("Nota");
    if (!srv_.GuardaNota(nAsiento, nota, urls[0], urls[1], urls[2])) return false;
    if (!lineas || lineas->FieldPos("ASIENTO") == 0 || lineas->FieldPos("NOTA") == 0) return true;
    // The note flag is worked out again from the stored text and the links that remain.
    const bool hay = !valores::enBlanco(Value::text(nota + urls[0] + urls[1] + urls[2]));
    KeepPosition keep(*lineas);
    for (long n = 1; n <= lineas->RecCount(); ++n) {
        if (!lineas->GoTo(n) || lineas->FieldGet("ASIENTO").deref().asInteger() != nAsiento) continue;
        lineas->FieldPut("NOTA", Value::logical(hay));
        lineas->Update();
    }
    return true;
}

void NotasAsiento::Termina() {
    // End runs on each loaded object before it is released.
    if (oAsiento_) oAsiento_->End();
    if (oFactura_) oFactura_->End();
    oAsiento_.reset();
    oFactura_.reset();
}

}  // namespace tallyra
