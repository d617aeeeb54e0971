// The entry colour palette, shared by the grids and the reports: colour
// index 0 to 6 as Windows colour values (red in the low byte); index 0
// (white) means no colour.
#pragma once

#include <array>
#include <cstdint>

namespace tallyra {

inline constexpr std::array<std::int32_t, 7> kEntryColors = {16777215, 12908543, 16766709, 11907071,
                                                            12910532, 16580545, 16761537};

}  // namespace tallyra
