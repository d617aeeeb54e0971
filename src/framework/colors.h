// Colours as the program keeps them: Windows colour values, red in the low
// byte (255 is red, 16711680 blue), and the few the whole program shares.
#pragma once

#include <QColor>

#include "framework/entrycolors.h"

namespace tallyra {

QColor fromColorRef(long colorRef);
long toColorRef(const QColor& c);

// The palette colour of an entry colour index; invalid outside 1..6.
QColor entryColor(int index);

// The background of an edit while it has the focus (red 202, green 238, blue 255).
inline constexpr long kClrPaneFocus = 16772810;
// Alternate rows of most lists.
inline constexpr long kClrAlternate = 14408667;
// A grid's background: the window colour with each of red, green and blue 3 darker.
QColor defaultGridPane();

}  // namespace tallyra
