/*
 * Implements the year-end dialogs and the undo commands on top of the data services. Each process
 * runs under a WaitCursor and reports its own failures. On success the user sees the same success
 * box, and after a close or its undo the main window's title is rebuilt from the services' current
 * Periodo(). The dialogs' objects are filled by their constructors, so the caller reads their
 * fields before calling Ejecuta. Informa is called afterwards with Ejecuta's result.
 */
#include "maintenance/cierreejercicio.h"

#include "core/date.h"
#include "core/interaction.h"
#include "core/text.h"
#include "masterdata/busquedas.h"
#include "services/contaservicios.h"
#include "services/cuentas.h"
#include "services/sqlconditions.h"

namespace tallyra {

namespace {

const char* const kCrLf = "\r\n";

void exito() { interaction().info(textoExito(), ""); }

// The main window shows the fiscal year the company has moved to.
void actualizaTitulo(TContaServicios& srv) {
    // Only a company with a window gets its title changed; with none the call does nothing.
    if (CompanyUi* ui = srv.GetCompanyUi()) ui->setTitle(tituloEmpresa(srv));
}

}  // namespace

std::string textoExito() { return ansi(u8"Proceso realizado con éxito"); }

std::string tituloEmpresa(const TContaServicios& srv) {
    std::string anio = std::to_string(srv.Periodo());
    // The year is left-padded with zeros to four digits, so a Periodo() of 25 shows as "0025";
    // longer years stay as they are.
    if (anio.size() < 4) anio.insert(0, 4 - anio.size(), '0');
    return "Tallyra Local - " + pathToAnsi(ansiToPath(srv.Fichero()).filename()) + " (" + anio + ")";
}

// Regularization dialog ------------------------------------------------------------------------------

Regularizacion::Regularizacion(TContaServicios& srv) : srv_(srv) {
    anio = srv.Periodo();
    // The proposed date is the last day of the fiscal year, the upper bound that ValidaFecha
    // accepts.
    fecha = dayNumber(anio, 12, 31);
    descripcion = ansi(u8"Regularización del ejercicio");
    // Looked up only when it exists: a company without it opens with the
    // account fields empty, not with the selector.
    if (srv.ExisteCuenta(kCuentaPyG)) {
        std::string c = kCuentaPyG, n;
        double saldo = 0;
        // buscaCuenta may change the code it is given, so the fields take the code it returns, and
        // only when it succeeds.
        if (buscaCuenta(srv, c, n, saldo)) {
            cuenta = c;
            nombre = n;
        }
    }
}

bool Regularizacion::ValidaFecha(std::int32_t f) const {
    // kEmptyDay is refused before the range test, which is inclusive at both ends: for anio 2024,
    // 1 January and 31 December 2024 both pass.
    if (f != kEmptyDay && f >= dayNumber(anio, 1, 1) && f <= dayNumber(anio, 12, 31)) return true;
    interaction().warning("Fecha fuera de rango", "");
    return false;
}

void Regularizacion::SaleCuenta(const std::string& codigo) {
    cuenta = codigo;
    saleCampoCuenta(srv_, cuenta, nombre, /*buscaCortos=*/false);
}

void Regularizacion::SeleccionaCuenta(const std::string& codigo) {
    std::string c = codigo, n;
    if (!eligeCampoCuenta(srv_, c, n)) return;
    cuenta = c;
    nombre = n;
}

bool Regularizacion::Ejecuta() {
    WaitCursor espera;
    // The code is trimmed before the services get it, so blanks typed around it do not reach the
    // regularization.
    return srv_.Regulariza(fecha, sqlcond::allTrim(cuenta), descripcion);
}

void Regularizacion::Informa(bool ok) {
    if (ok) exito();
}

// Closing dialog ----------------------------------------------------------------------------------

CierreEjercicio::CierreEjercicio(TContaServicios& srv)
    : descCierre("Cierre del ejercicio"), descApertura("Apertura del ejercicio"), srv_(srv) {}

bool CierreEjercicio::Ejecuta() {
    WaitCursor espera;
    return srv_.Cierra(descCierre, descApertura);
}

bool CierreEjercicio::Regularizado() {
    // When the year is regularized the check passes silently; otherwise the services' own text
    // explains why the close cannot run.
    if (srv_.EjercicioRegularizado()) return true;
    interaction().warning(srv_.TextoSinRegularizar(), "Cierre contable");
    return false;
}

void CierreEjercicio::Informa(bool ok) {
    // A failed close has told its reason already: a second box would be empty.
    if (!ok) return;
    actualizaTitulo(srv_);
    exito();
}

// Undo commands ---------------------------------------------------------------------------------------

std::string preguntaAnulaRegul() { return ansi(u8"¿Desea anular la regularización del ejercicio activo?"); }

std::string preguntaAnulaCierre() {
    return ansi(u8"¡Atención! Este proceso implica el borrado del diario de apertura") + kCrLf +
           "del ejercicio en curso, del diario de cierre del ejercicio anterior" + kCrLf +
           "y cambiar el ejercicio activo a un a" + ansi(u8"ñ") + "o antes. Es muy recomendable" + kCrLf +
           "que realice una copia de seguridad antes de lanzar este proceso." + kCrLf + kCrLf +
           ansi(u8"¿Desea continuar?");
}

bool ProcAnulRegul(TContaServicios& srv) {
    if (!interaction().yesNo(preguntaAnulaRegul(), "")) return false;
    bool ok;
    {
        WaitCursor espera;
        ok = srv.AnulaRegul();
    }
    if (ok) exito();
    return ok;
}

bool ProcAnulaCierre(TContaServicios& srv) {
    if (!interaction().yesNo(preguntaAnulaCierre(), "")) return false;
    bool ok;
    {
        WaitCursor espera;
        ok = srv.AnulaCierre();
    }
    if (ok) {
        // Undoing a close moves the active year back one, so the title is rebuilt before the
        // success box.
        actualizaTitulo(srv);
        exito();
    }
    return ok;
}

}  // namespace tallyra
