// Why a file or folder could not be read or written, in the user's words.
#pragma once

#include <string>

namespace tallyra {

// The reason for an errno value (program text); an unknown one names its number.
std::string systemErrorText(int code);

}  // namespace tallyra
