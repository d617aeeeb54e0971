// The text that stands for a null field in exported tables and rule files.
#pragma once

namespace tallyra {

inline constexpr const char* kNulo = "#NULL#";

}  // namespace tallyra
