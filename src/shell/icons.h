// The program's own images for menus, tool bars, the explorer bar and the
// tabs: simple pictures drawn here, sharp at any size (16, 24, 32 pixels and
// on scaled screens). Named as the menu tables name them ("diario", "anadir").
#pragma once

#include <QIcon>
#include <string>
#include <string_view>
#include <vector>

namespace tallyra {

// The image of that name; a plain page for a name without a picture.
QIcon programIcon(std::string_view name);
// Whether the name has a picture of its own.
bool hasProgramIcon(std::string_view name);
// The names that have a picture.
std::vector<std::string> programIconNames();

}  // namespace tallyra
