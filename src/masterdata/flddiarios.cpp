/*
 * Builds the journals page from a Catalogo description (caption, query, table, delete and default
 * prompts, listing title) and shows each row with its code, name and Sistema check. The row's
 * Sistema flag decides, through impideEditarDiario and impideBorrarDiario, whether it may be
 * edited or deleted. The delete warning joins the entries and the proposals that still use the
 * code. New or changed codes are checked by TFrmDiarios against the page's own dataset.
 */
#include "masterdata/flddiarios.h"

#include "core/text.h"
#include "framework/controls.h"
#include "framework/treport.h"
#include "masterdata/catalogos.h"
#include "services/contaservicios.h"
#include "services/usos.h"
#include "shell/contashellservices.h"

namespace tallyra {

namespace {
// Built on each call; the constructor passes the result by value to TFldCatalogo.
Catalogo diarios() {
    Catalogo c;
    c.caption = "Tipos de diario";
    c.image = 26;
    c.helpId = TFldDiarios::kHelpId;
    c.sql = "SELECT * FROM Diarios ORDER BY Codigo";
    c.tabla = "Diarios";
    c.preguntaBorrar = ansi(u8"¿Desea suprimir el tipo de diario seleccionado?");
    c.preguntaDefecto = ansi(
        u8"A través de esta opción se establecen los actuales tipos de diario como diarios por defecto para nuevas "
        u8"empresas");
    c.tituloListado = "Listado de tipos de diario";
    return c;
}
}  // namespace

TFldDiarios::TFldDiarios(QWidget* parent) : TFldCatalogo(parent, diarios()) {}

std::vector<BrowseColumn> TFldDiarios::Columnas() {
    BrowseColumn sistema = fieldColumn("De sistema", "Sistema", 80);
    sistema.kind = BrowseColumn::Kind::Check;
    return {fieldColumn(ansi(u8"Código"), "Codigo", 60, Qt::AlignCenter), fieldColumn("Nombre", "Nombre", 240),
            sistema};
}

void TFldDiarios::ColumnasListado(TReport& rep) {
    DataSet& ds = oRSCatalogo;
    rep.addColumn({ansi(u8"Código")}, campoFila(ds, "Codigo"), {}, 6).align = ReportAlign::Center;
    rep.addColumn({"Nombre"}, campoFila(ds, "Nombre"), {}, 40);
    // The listing prints "Si" or "No" from the Sistema flag rather than the check box the browse
    // uses.
    rep.addColumn({"De sistema"}, [&ds] { return Value::text(esVerdad(ds.FieldGet("Sistema")) ? "Si" : "No"); }, {},
                  10)
        .align = ReportAlign::Center;
}

std::unique_ptr<TFormInput> TFldDiarios::Dialogo() { return std::make_unique<TFrmDiarios>(this, &oRSCatalogo); }

std::optional<std::string> TFldDiarios::NoEditable() {
    return impideEditarDiario(esVerdad(oRSCatalogo.FieldGet("Sistema")));
}

std::optional<std::string> TFldDiarios::NoBorrable() {
    return impideBorrarDiario(esVerdad(oRSCatalogo.FieldGet("Sistema")));
}

std::string TFldDiarios::AvisoBorrar() {
    const Value codigo = oRSCatalogo.FieldGet("Codigo");
    // With no services or a non-text code there is nothing to look up, so the empty string means
    // no warning at all.
    if (!OSRV || !codigo.isText()) return {};
    // The entries that use it first: the person deletes it knowing they
    // cannot be saved again until it exists.
    std::string aviso = avisoDiarioUsado(codigo.asText(), asientosDelDiario(*OSRV, codigo.asText()));
    // The proposals part is added only when non-empty, and the CRLF separator only when the
    // entries part already has text, so neither half leaves a stray blank line.
    if (std::string propuestas = avisoPropuestas(propuestasDiario(*OSRV, codigo.asText())); !propuestas.empty())
        aviso += (aviso.empty() ? "" : "\r\n") + propuestas;
    return aviso;
}

TFrmDiarios::TFrmDiarios(QWidget* owner, DataSet* ds)
    : TFrmCodigoNombre(owner, ds, "Tipos de diario", TFldDiarios::kHelpId, "@! N") {}

std::optional<std::string> TFrmDiarios::CompruebaCodigo() {
    // lAppend tells the check whether the code must also be new among oRS's rows.
    return revisaCodigoDiario(oCodigo->GetText(), lAppend, *oRS);
}

}  // namespace tallyra
