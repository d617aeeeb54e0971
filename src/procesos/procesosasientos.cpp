// The data services' processes that post through the entry and effect
// objects: the year's amortization entries and the merge of unpaid effects.
// They live in their own library above those objects (see CMakeLists.txt).
#include "core/interaction.h"
#include "core/round.h"
#include "core/text.h"
#include "entries/tasientocontable.h"
#include "portfolio/tefectooper.h"
#include "procesos/procesos.h"
#include "services/cartera.h"
#include "services/contaservicios.h"
#include "services/informesutil.h"
#include "services/sqlconditions.h"

namespace tallyra {

using namespace informes;
using namespace procesos;

// Yearly amortization entries -----------------------------------------------------------------

bool TContaServicios::ActivoGeneraDotEj(std::int32_t fecha, Progress* barra, int* asientos) {
    const std::string titulo = ansi(u8"Generar amortización del ejercicio en curso");
    if (asientos) *asientos = 0;
    TMyDataSource* ds = empresaAbierta();
    if (!ds) {
        ShowError(titulo, "No hay ninguna empresa activa");
        return false;
    }
    Rows filas;
    try {
        // Rows whose asset or type is missing have no accounts to post to.
        filas = ds->QueryArray(
            "SELECT p.Id, p.Importe, a.Nombre, t.CuentaDot, t.CuentaAcum FROM ActivosApuntes p "
            "JOIN Activos a ON a.Id = p.Activo JOIN ActivosTipo t ON t.ActivoID = a.Tipo "
            "WHERE p.Periodo = ? AND IFNULL(p.Asiento, 0) = 0 ORDER BY p.Activo, p.Periodo, p.Id",
            {Value::integer(Periodo())});
    } catch (const RuntimeError&) {
        ShowError(titulo);
        return false;
    }
    if (barra) barra->setMaximum(static_cast<int>(filas.size()));
    int posted = 0;
    const bool ok = Escribe(titulo, true, [&](TMyDataSource& db) {
        int hechas = 0;
        for (const Row& r : filas) {
            const double importe = Round(numero(r[1]), 2);
            // A row of nothing has nothing to post (an entry of zero lines would be refused).
            if (importe != 0) {
                const std::string descripcion = ansi(u8"Amortización ") + texto(r[2]);
                auto a = NuevoAsiento();
                a->cDiario = "M";
                a->dFecha = fecha;
                a->AddLinea({sqlcond::allTrim(texto(r[3])), descripcion, "D", importe});
                a->AddLinea({sqlcond::allTrim(texto(r[4])), descripcion, "H", importe});
                if (!grabaEnProceso(*this, *a, titulo)) return false;
                db.Execute("UPDATE ActivosApuntes SET Asiento = ? WHERE Id = ?",
                           {Value::integer(a->nAsiento), r[0]});
                ++posted;
            }
            if (barra) barra->setValue(++hechas);
            // The transaction is open: the bar is redrawn, nothing the user
            // does runs until it ends.
            interaction().repaint();
        }
        return true;
    });
    if (ok && asientos) *asientos = posted;
    return ok;
}

// Merging effects --------------------------------------------------------------------------

bool TContaServicios::CarteraFusion(std::int64_t tercero, const std::vector<std::int64_t>& efectos,
                                    std::int32_t fecha, double gastos, double contado, std::int64_t fpago,
                                    const std::vector<std::int32_t>& vencimientos,
                                    const std::vector<double>& importes) {
    const std::string titulo = ansi(u8"Fusión de efectos");
    if (efectos.empty()) {
        ShowError(titulo, ansi(u8"No se ha indicado ningún efecto a fusionar"));
        return false;
    }
    const double cargos = Round(gastos, 2);
    const double alContado = Round(contado, 2);
    const std::size_t plazos = std::min<std::size_t>(3, importes.size());
    return Escribe(titulo, true, [&](TMyDataSource& db) {
        // The new items must carry exactly what is merged: the effects and the charges.
        Params ids;
        for (std::int64_t id : efectos) ids.push_back(Value::integer(id));
        double fusionado = 0;
        for (const Row& r : db.QueryArray(
                 "SELECT Importe FROM Apuntes WHERE ID IN (" + sqlcond::placeholders(ids.size()) + ")", ids))
            fusionado += Round(numero(r[0]), 2);
        double nuevos = alContado;
        for (std::size_t k = 0; k < plazos; ++k) nuevos += Round(importes[k], 2);
        if (!sameCents(nuevos, fusionado + cargos)) {
            ShowError(titulo, ansi(u8"No coinciden los importes por vencimientos y contado con el total de efectos "
                                   u8"fusionados más sus gastos."));
            return false;
        }

        // One customer's bills: the new ones go to the account the merged
        // ones came from, and a bill of another account would become this
        // customer's debt.
        const Rows cuentas = db.QueryArray("SELECT DISTINCT Cuenta FROM Apuntes WHERE ID IN (" +
                                               sqlcond::placeholders(ids.size()) + ") ORDER BY Cuenta",
                                           ids);
        if (cuentas.size() > 1) {
            std::string lista;
            for (const Row& c : cuentas) lista += (lista.empty() ? "" : ", ") + sqlcond::allTrim(texto(c[0]));
            ShowError(titulo, ansi(u8"Sólo se fusionan efectos de una misma cuenta: los indicados son de las cuentas ") +
                                  lista + ".");
            return false;
        }
        if (tercero != 0 && !cuentas.empty()) {
            const std::string suya = sqlcond::allTrim(texto(
                db.QueryValue("SELECT CuentaCliente FROM Terceros WHERE Codigo = ?", {Value::integer(tercero)})));
            const std::string cuenta = sqlcond::allTrim(texto(cuentas.front()[0]));
            if (!suya.empty() && suya != cuenta) {
                ShowError(titulo, ansi(u8"Los efectos a fusionar son de la cuenta ") + cuenta +
                                      " y el cliente " + std::to_string(tercero) + " es de la cuenta " + suya + ".");
                return false;
            }
        }

        std::shared_ptr<TEfectoOper> primera;
        for (std::int64_t id : efectos) {
            const Value estado = db.QueryValue("SELECT EstadoID FROM Apuntes WHERE ID = ?", {Value::integer(id)});
            auto op = NuevoEfectoOper();
            op->SetTipo(1);
            op->SetApunte(id);
            op->dFechaApu = fecha;
            op->dFechaPago = fecha;
            op->SetEstadoOld(estado.deref().isNil() ? 6 : static_cast<int>(estado.deref().asInteger()));
            op->SetEstadoNew(9);
            bool grabado;
            {
                SinMostrarErrores callado(*this);
                grabado = op->GrabaEfecto(false);
            }
            if (!grabado) {
                ShowError(titulo, op->cError);
                return false;
            }
            if (!primera) primera = op;
        }
        const std::string cliente = primera->cApuCuenta;
        std::string renegociados;
        {
            SinMostrarErrores callado(*this);
            renegociados = primera->MezClaCuenta("17", cliente);
        }
        if (primera->IsError()) {
            ShowError(titulo, razon(primera->cError, cErrorMsg));
            return false;
        }

        const std::string descripcion = conceptoFusion();
        auto a = NuevoAsiento();
        a->cDiario = oRSConfig_.IsOpen() ? sqlcond::allTrim(texto(oRSConfig_.FieldGet("DiarioEfeComCob"))) : "";
        a->dFecha = fecha;
        double debe = 0;
        auto cargo = [&](double importe, std::int32_t vence) {
            a->AddLinea({cliente, descripcion, "D", importe, fpago, vence});
            debe += importe;
        };
        if (alContado != 0) cargo(alContado, fecha);
        for (std::size_t k = 0; k < plazos; ++k) {
            const std::int32_t vence = k < vencimientos.size() ? vencimientos[k] : kEmptyDay;
            if (Round(importes[k], 2) != 0) cargo(Round(importes[k], 2), vence);
        }
        if (cargos != 0) {
            const std::string ingresos =
                oRSConfig_.IsOpen() ? sqlcond::allTrim(texto(oRSConfig_.FieldGet("CtaIngExtDevEfe"))) : "";
            a->AddLinea({ingresos, descripcion, "H", cargos});
        }
        a->AddLinea({renegociados, descripcion, "H", Round(debe - cargos, 2)});
        if (!grabaEnProceso(*this, *a, titulo)) return false;
        // The merged items are settled by this entry: while it stands their
        // renegotiation is not undone, and deleting it opens them again.
        Params enlace{Value::integer(a->nAsiento)};
        enlace.insert(enlace.end(), ids.begin(), ids.end());
        db.Execute("UPDATE Apuntes SET PunteoAsiento = ? WHERE ID IN (" + sqlcond::placeholders(ids.size()) + ")",
                   enlace);
        // The new items are the customer's: the entry object does not write
        // the third party of its lines.
        if (tercero != 0)
            db.Execute("UPDATE Apuntes SET TerceroID = ? WHERE Asiento = ? AND FPagoID IS NOT NULL",
                       {Value::integer(tercero), Value::integer(a->nAsiento)});
        return true;
    });
}

}  // namespace tallyra
