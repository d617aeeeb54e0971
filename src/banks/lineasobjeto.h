// The lines of an entry or invoice a bank rule built, as the movements page
// and the entry window (SHOWAPUNTE) show them: account, description, side
// and amount, with the account's name and balance ("Cuenta activa") taken
// from the line or looked up when the line lacks them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/dataset.h"

namespace tallyra {

class Object;

// CUENTA, DESCRIP, TIPO, IMPORTE, NOMBRE, SALDO.
std::vector<FieldDef> estructuraLineasObjeto();
// The object's lines into the data set (emptied first), on its first row.
void lineasObjeto(const Object* objeto, DataSet& ds);
// The current line's account name and balance ("" and 0 without a line).
void cuentaActiva(const DataSet& ds, std::string& nombre, double& saldo);

}  // namespace tallyra
