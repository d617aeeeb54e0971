// The routine help of a script class: the help topic that documents what
// scripts may use of it, written from the host registry (each member's
// description, parameters and what it answers). The maintainers of the help
// put it into the help file (the dialog "Mis rutinas privadas" hands it over
// through the clipboard).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "scripting/hostbinding.h"

namespace tallyra::scripting {

struct Rutina {
    std::string nombre;
    std::string descripcion;
    std::vector<std::pair<std::string, std::string>> parametros;
    std::string retorno;
};

struct RutinasClase {
    std::vector<Rutina> metodos;   // by name, without regard to case
    std::vector<Rutina> miembros;  // the data members (properties), by name
};

RutinasClase rutinasDe(const HostClass& clase);

// The topic in the help tool's XML form (Windows-1252, declared
// iso-8859-1): id "Clase_" + class, help context 6010, the keyword and
// heading "Clase " + class, the introduction, the table of members
// ("Miembro", "Descripción"), "Dicho objeto expone los siguientes
// métodos:" and one table per method ("Nombre", "Descripción", "Parámetros"
// with one item per parameter as name + ": " + description, or "Ninguno",
// and "Valor retorno").
std::string temaAyuda(const RutinasClase& rutinas, const std::string& clase = "TContaServicios");

}  // namespace tallyra::scripting
