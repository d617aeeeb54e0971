/*
 * Keeps a tax-return model's field rows in ten per-page data sets for editing, and moves them to
 * and from the services layer and the general defaults database. Every row operation follows one
 * pattern: filas copies the page's rows out, the vector is rearranged, and pon writes it back by
 * rebuilding the data set, stamping each row's page and placing the cursor. Most operations then
 * call Renumera to lay print offsets end to end and set lModified. Carga and Distribuye fill the
 * pages; Fusion and GuardaCampos merge them back for a save.
 */
#include "taxreturns/modelosdef.h"

#include <algorithm>
#include <filesystem>

#include "core/error.h"
#include "core/round.h"
#include "core/text.h"
#include "services/contaservicios.h"
#include "taxreturns/expvalor.h"

namespace tallyra {

namespace {

// The cast truncates toward zero, so a stored 2.9 counts as 2.
std::int64_t entero(const Value& v) { return static_cast<std::int64_t>(valorNumerico(v)); }

// Copies by position up to the shorter of the two rows; columns the data set lacks keep
// filaCampoNueva's defaults.
FilaCampo comoFila(const DataSet::Row& r) {
    FilaCampo f = filaCampoNueva();
    for (std::size_t i = 0; i < f.size() && i < r.size(); ++i) f[i] = r[i].deref();
    return f;
}

// The field rows of a data set as DatasetModeloAeat fills it (by column name).
std::vector<FilaCampo> filasDe(const DataSet& ds) {
    // Positions are looked up by name once, in estructuraCampos order, so every row is mapped the
    // same way.
    std::vector<int> pos;
    for (const FieldDef& f : estructuraCampos()) pos.push_back(ds.FieldPos(f.name));
    std::vector<FilaCampo> out;
    for (long i = 0; i < ds.viewSize(); ++i) {
        const DataSet::Row& r = ds.viewRow(i);
        FilaCampo f = filaCampoNueva();
        // FieldPos positions are taken as 1-based, with 0 meaning no such column. Those columns,
        // and any beyond a short row, keep their defaults.
        for (std::size_t c = 0; c < pos.size(); ++c)
            if (pos[c] > 0 && static_cast<std::size_t>(pos[c]) <= r.size()) f[c] = r[static_cast<std::size_t>(pos[c] - 1)].deref();
        // The working value is not part of a definition.
        f[cValor] = Value::text("");
        f[cControl] = Value::integer(0);
        out.push_back(std::move(f));
    }
    return out;
}

}  // namespace

std::string nombreSeccionInsercion() {
    return ansi(u8"Contenido del fichero. Zona de inclusión de resto de páginas");
}

// Each page gets its own open data set, named Pagina0 to Pagina9 and built with the field
// structure, so Pagina(p) is usable at once.
PaginasModelo::PaginasModelo() {
    for (int p = 0; p < kPaginas; ++p) {
        auto ds = std::make_unique<DataSet>("Pagina" + std::to_string(p));
        ds->SetStructure(estructuraCampos());
        ds->Open();
        aDatasets[static_cast<std::size_t>(p)] = std::move(ds);
    }
}

std::vector<FilaCampo> PaginasModelo::filas(int p) const {
    const DataSet& ds = *aDatasets[static_cast<std::size_t>(p)];
    std::vector<FilaCampo> out;
    for (long i = 0; i < ds.viewSize(); ++i) out.push_back(comoFila(ds.viewRow(i)));
    return out;
}

// A pending edit is cancelled and every row gets Pagina = p. The cursor goes to the 1-based recNo,
// or to the top if that record does not exist. Offsets and lModified are left to the callers.
void PaginasModelo::pon(int p, std::vector<FilaCampo> nuevas, long recNo) {
    DataSet& ds = Pagina(p);
    if (ds.State() != DataSetState::Browse) ds.Cancel();
    ds.Zap();
    for (FilaCampo& f : nuevas) {
        f[cPagina] = Value::integer(p);
        ds.AddRow(std::move(f));
    }
    ds.Refresh();
    if (!ds.GoTo(recNo)) ds.GoTop();
}

// Loaded rows keep their stored offsets, and the pages start unmodified.
void PaginasModelo::Carga(TContaServicios& srv, std::int64_t modelo, double version) {
    DataSet ds;
    srv.DatasetModeloAeat(ds, modelo, version);
    Distribuye(filasDe(ds));
    lModified = false;
}

// Rows whose Pagina is outside 0 to 9 are dropped. Every page is rebuilt, even one that receives
// no rows, and each cursor goes to record 1.
void PaginasModelo::Distribuye(const std::vector<FilaCampo>& todas) {
    std::array<std::vector<FilaCampo>, kPaginas> porPagina;
    for (const FilaCampo& f : todas) {
        std::int64_t p = entero(f[cPagina]);
        if (p < 0 || p >= kPaginas) continue;
        porPagina[static_cast<std::size_t>(p)].push_back(f);
    }
    for (int p = 0; p < kPaginas; ++p) pon(p, std::move(porPagina[static_cast<std::size_t>(p)]), 1);
}

// A pending edit is posted first so that its length is counted. Rows are changed in place and then
// refreshed. Example: lengths 3, 0, 5 give offsets 1, 4, 4; a negative length counts as 0.
void PaginasModelo::Renumera(int p) {
    DataSet& ds = Pagina(p);
    if (ds.State() != DataSetState::Browse) ds.Update();
    std::int64_t offset = 1;
    for (Value& fila : ds.Rows().items()) {
        std::vector<Value>& r = fila.items();
        r[cImpOffset] = Value::integer(offset);
        offset += std::max<std::int64_t>(0, entero(r[cImpLong]));
    }
    ds.Refresh();
}

// RecNo is 1-based, so inserting at index RecNo puts the row right after the current one, and the
// new row becomes record RecNo + 1. Example: with the cursor on row 2 of 4, the row goes in at
// index 2 and becomes record 3. On an empty page, or with the cursor past the end, the row is
// appended.
void PaginasModelo::InsertaTras(int p, FilaCampo fila) {
    DataSet& ds = Pagina(p);
    std::vector<FilaCampo> v = filas(p);
    long pos = ds.RecCount() == 0 || ds.Eof() ? static_cast<long>(v.size()) : ds.RecNo();
    v.insert(v.begin() + pos, std::move(fila));
    pon(p, std::move(v), pos + 1);
    Renumera(p);
    lModified = true;
}

// recNo is clamped to 0..size-1, where size still counts the last row. Example: with five rows and
// recNo 2, the last row moves to index 2 and becomes record 3. A recNo of 4 or more leaves it
// last, and an empty page is left unchanged.
void PaginasModelo::ColocaUltimoTras(int p, long recNo) {
    std::vector<FilaCampo> v = filas(p);
    if (v.empty()) return;
    long destino = std::clamp<long>(recNo, 0, static_cast<long>(v.size()) - 1);
    FilaCampo ultima = std::move(v.back());
    v.pop_back();
    v.insert(v.begin() + destino, std::move(ultima));
    pon(p, std::move(v), destino + 1);
    Renumera(p);
    lModified = true;
}

// Returns false on an empty page or with the cursor past the end. The copy keeps the original's
// offset until Renumera runs.
bool PaginasModelo::CopiaActual(int p) {
    DataSet& ds = Pagina(p);
    if (ds.RecCount() == 0 || ds.Eof()) return false;
    long pos = ds.RecNo();
    std::vector<FilaCampo> v = filas(p);
    FilaCampo copia = v[static_cast<std::size_t>(pos - 1)];
    v.insert(v.begin() + pos, std::move(copia));
    pon(p, std::move(v), pos + 1);
    lModified = true;
    return true;
}

// After record pos is removed, the cursor stays at pos, which now holds the next row. When the
// last row was the one removed, the cursor moves to the new last row instead.
void PaginasModelo::BorraActual(int p) {
    DataSet& ds = Pagina(p);
    if (ds.RecCount() == 0 || ds.Eof()) return;
    long pos = ds.RecNo();
    std::vector<FilaCampo> v = filas(p);
    v.erase(v.begin() + (pos - 1));
    pon(p, std::move(v), std::min<long>(pos, static_cast<long>(v.size())));
    Renumera(p);
    lModified = true;
}

// True only when there are at least two rows and the cursor is on a record after the first.
bool PaginasModelo::PuedeSubir(int p) {
    DataSet& ds = Pagina(p);
    return ds.RecCount() > 1 && !ds.Eof() && ds.RecNo() > 1;
}

// True only when there are at least two rows and the cursor is on a record before the last.
bool PaginasModelo::PuedeBajar(int p) {
    DataSet& ds = Pagina(p);
    return ds.RecCount() > 1 && !ds.Eof() && ds.RecNo() < ds.RecCount();
}

// Record pos is 1-based, so indices pos-1 and pos-2 hold the current and previous rows. After the
// swap the cursor goes to pos-1, where the moved row now is.
bool PaginasModelo::Subir(int p) {
    if (!PuedeSubir(p)) return false;
    long pos = Pagina(p).RecNo();
    std::vector<FilaCampo> v = filas(p);
    std::swap(v[static_cast<std::size_t>(pos - 1)], v[static_cast<std::size_t>(pos - 2)]);
    pon(p, std::move(v), pos - 1);
    Renumera(p);
    lModified = true;
    return true;
}

// Mirror of Subir: indices pos-1 and pos are swapped, and the cursor follows to pos+1.
bool PaginasModelo::Bajar(int p) {
    if (!PuedeBajar(p)) return false;
    long pos = Pagina(p).RecNo();
    std::vector<FilaCampo> v = filas(p);
    std::swap(v[static_cast<std::size_t>(pos - 1)], v[static_cast<std::size_t>(pos)]);
    pon(p, std::move(v), pos + 1);
    Renumera(p);
    lModified = true;
    return true;
}

// The section row has type 0 and length 0, so Renumera gives it an offset without advancing the
// next one. It is hidden, not editable and not obligatory.
void PaginasModelo::InsertaSeccion(int p) {
    FilaCampo f = filaCampoNueva();
    f[cNombre] = Value::text(nombreSeccionInsercion());
    f[cTipo] = Value::integer(0);
    f[cCasilla] = Value::integer(0);
    f[cImpLong] = Value::integer(0);
    f[cVisible] = Value::logical(false);
    f[cEditable] = Value::logical(false);
    f[cObligatorio] = Value::logical(false);
    InsertaTras(p, std::move(f));
}

// Using the same page, or an index outside 0..9, does nothing and leaves lModified as it was. Type
// 0 rows of the source are skipped, and pon restamps Pagina to destino. Offsets are copied as they
// were, and the destination's old rows are discarded.
void PaginasModelo::ImportaDePagina(int destino, int origen) {
    if (destino == origen || destino < 0 || origen < 0 || destino >= kPaginas || origen >= kPaginas) return;
    std::vector<FilaCampo> v;
    for (FilaCampo& f : filas(origen))
        if (entero(f[cTipo]) != 0) v.push_back(std::move(f));
    pon(destino, std::move(v), 1);
    lModified = true;
}

// Pending edits on each page are posted first so the merge sees them. Rows come out for page 0 to
// 9, each page in its view order.
std::vector<FilaCampo> PaginasModelo::Fusion() const {
    std::vector<FilaCampo> out;
    for (int p = 0; p < kPaginas; ++p) {
        if (aDatasets[static_cast<std::size_t>(p)]->State() != DataSetState::Browse)
            aDatasets[static_cast<std::size_t>(p)]->Update();
        for (FilaCampo& f : filas(p)) {
            f[cPagina] = Value::integer(p);
            out.push_back(std::move(f));
        }
    }
    return out;
}

// The version is rounded to two decimals for the call. lModified is cleared only when the services
// layer reports success.
bool PaginasModelo::GuardaCampos(TContaServicios& srv, std::int64_t modelo, double version) {
    DataSet ds("ModelosCampos");
    ds.SetStructure(estructuraCampos());
    ds.Open();
    for (FilaCampo& f : Fusion()) ds.AddRow(std::move(f));
    ds.Refresh();
    bool ok = srv.UpdCamposModeloAeat(&ds, modelo, Round(version, 2));
    if (ok) lModified = false;
    return ok;
}

// Defaults of the general database ----------------------------------------------------------

std::optional<DefectoModelo> leeDefectoModelo(TMyDataSource& empresa, const std::string& ficheroGeneral,
                                              std::int64_t modelo, std::string& error) {
    // An unreadable general file, a failed attach and a failed query all report this message. Only
    // a lookup that runs but finds no header gives the not-found one.
    const std::string errorDatos = ansi(u8"Error en recuperación de los datos, Imposible continuar");
    // SQLite takes the name as UTF-8 and absolute, never as a URI; the
    // attached file goes through the connection's own cipher.
    std::error_code ec;
    // If the path cannot be made absolute, the given path is used as it is.
    std::filesystem::path ruta = std::filesystem::absolute(ansiToPath(ficheroGeneral), ec);
    if (ec) ruta = ansiToPath(ficheroGeneral);
    if (!std::filesystem::is_regular_file(ruta, ec)) {  // ATTACH would create it
        error = errorDatos;
        return std::nullopt;
    }
    try {
        // The path is bound as a parameter. On failure, the connection's errors are cleared before
        // returning.
        empresa.Execute("ATTACH DATABASE ? AS General", Params{Value::text(ruta.string())});
    } catch (const RuntimeError&) {
        empresa.ClearErrors();
        error = errorDatos;
        return std::nullopt;
    }
    std::optional<DefectoModelo> out;
    bool encontrado = false;
    try {
        // Only the highest version of the model is read. A result of five values means a row was
        // found.
        Row cab = empresa.QueryRow(
            "SELECT Nombre, Version, OrigenDatos, PreCalc, PostCalc FROM General.Modelos WHERE Modelo = ? "
            "ORDER BY Version DESC LIMIT 1",
            Params{Value::integer(modelo)});
        if (cab.size() == 5) {
            encontrado = true;
            DefectoModelo d;
            d.nombre = valorComoTexto(cab[0]);
            d.version = Round(valorNumerico(cab[1]), 2);
            d.origenDatos = entero(cab[2]);
            d.preCalc = valorComoTexto(cab[3]);
            d.postCalc = valorComoTexto(cab[4]);
            std::vector<std::string> nombres;
            std::string columnas;
            // The column list follows columnasCampo's order, so column c of each result row lands
            // at index c of the FilaCampo.
            for (const ColumnaCampo& c : columnasCampo()) columnas += std::string(columnas.empty() ? "" : ", ") + c.nombre;
            // Version is matched within ±0.001 of the rounded value rather than by equality. A
            // stored 1.0999999 therefore still matches 1.10.
            Rows filas = empresa.QueryArray("SELECT " + columnas +
                                                " FROM General.ModelosCampos WHERE Modelo = ? AND Version BETWEEN ? "
                                                "AND ? ORDER BY Pagina, Orden",
                                            Params{Value::integer(modelo), Value::number(d.version - 0.001),
                                                   Value::number(d.version + 0.001)});
            const auto& cols = columnasCampo();
            for (const Row& r : filas) {
                FilaCampo f = filaCampoNueva();
                for (std::size_t c = 0; c < cols.size() && c < r.size(); ++c) {
                    const Value& v = r[c].deref();
                    // Null columns keep filaCampoNueva's defaults. Other values are converted to
                    // the column's declared type; a logical stored as a number is true when
                    // nonzero.
                    if (v.isNil()) continue;
                    if (cols[c].tipo == 'L') f[c] = Value::logical(v.isLogical() ? v.asLogical() : valorNumerico(v) != 0);
                    else if (cols[c].tipo == 'N') f[c] = v.isNumber() ? v : Value::number(valorNumerico(v));
                    else f[c] = Value::text(valorComoTexto(v));
                }
                d.campos.push_back(std::move(f));
            }
            out = std::move(d);
        }
    } catch (const RuntimeError&) {
        error = errorDatos;
        // Marking the model as found keeps the data error from being replaced by the not-found
        // message below. Any partly built result is discarded.
        encontrado = true;
        out.reset();
    }
    try {
        // The detach runs on every path after a successful attach, and its own failure is ignored.
        empresa.Execute("DETACH DATABASE General", Params{});
    } catch (const RuntimeError&) {
    }
    empresa.ClearErrors();
    if (!encontrado) error = ansi(u8"No se encontró el modelo. Imposible continuar.");
    return out;
}

// The version is rounded to two decimals for both the lookup and the result. The fields come
// through filasDe, so their working values are cleared.
DefinicionModelo definicionModelo(TContaServicios& srv, std::int64_t modelo, double version) {
    DefinicionModelo def;
    def.modelo = modelo;
    def.version = Round(version, 2);
    TContaServicios::CabeceraModelo cab;
    DataSet ds;
    srv.DatasetModeloAeat(ds, modelo, Round(version, 2), &cab);
    def.nombre = cab.Nombre;
    def.origenDatos = cab.OrigenDatos;
    def.preCalc = cab.PreCalc;
    def.postCalc = cab.PostCalc;
    def.campos = filasDe(ds);
    return def;
}

bool borraModelo(TContaServicios& srv, std::int64_t modelo, double version, std::string& error) {
    TMyDataSource* db = srv.GetDSEmpresa();
    // With no company connection it returns false without setting error.
    if (!db) return false;
    double v = Round(version, 2);
    try {
        // IMMEDIATE takes the write lock at the start, so the field and header statements run as
        // one unit.
        db->Execute("BEGIN IMMEDIATE TRANSACTION", Params{});
        // Called with no data set, inside the same transaction as the header delete that follows.
        srv.UpdCamposModeloAeat(nullptr, modelo, v);
        db->Execute("DELETE FROM Modelos WHERE Modelo = ? AND Version BETWEEN ? AND ?",
                    Params{Value::integer(modelo), Value::number(v - 0.001), Value::number(v + 0.001)});
        db->Execute("COMMIT", Params{});
        return true;
    } catch (const RuntimeError&) {
        // The message takes the connection's error text before the rollback runs. A failing
        // rollback is ignored.
        error = ansi(u8"Error de grabación:") + "\r\n\r\n" + connectionErrorText(db);
        try {
            db->Execute("ROLLBACK TRANSACTION", Params{});
        } catch (const RuntimeError&) {
        }
        db->ClearErrors();
        return false;
    }
}

bool modelosComoDefecto(TContaServicios& srv) {
    TMyDataSource* db = srv.GetDSEmpresa();
    if (!db) return false;
    auto vista = srv.VistaDeDatos(*db);
    DataConnection& conexion = *vista;
    DataSet modelos, campos;
    // Both tables are opened through a view on the company connection. If either fails to open,
    // EstablecerDefecto is not called and false is returned.
    if (!modelos.OpenTable(conexion, "Modelos") || !campos.OpenTable(conexion, "ModelosCampos")) return false;
    return srv.EstablecerDefecto(std::vector<const DataSet*>{&modelos, &campos});
}

}  // namespace tallyra
