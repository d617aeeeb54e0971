/*
 * Converts between Windows colour values and QColor by byte position, looks up entry colours by
 * index, and derives the grid background from the application palette.
 */
#include "framework/colors.h"

#include <QApplication>
#include <QPalette>
#include <algorithm>

namespace tallyra {

QColor fromColorRef(long c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

long toColorRef(const QColor& c) { return c.red() | (c.green() << 8) | (static_cast<long>(c.blue()) << 16); }

QColor entryColor(int index) {
    if (index < 1 || index > 6) return QColor();
    return fromColorRef(kEntryColors[index]);
}

QColor defaultGridPane() {
    QColor w = QApplication::palette().color(QPalette::Base);
    // Each channel is clamped at 0, so a base with red 2 gives red 0, not -1.
    return QColor(std::max(w.red() - 3, 0), std::max(w.green() - 3, 0), std::max(w.blue() - 3, 0));
}

}  // namespace tallyra
