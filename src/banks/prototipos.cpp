/*
 * Loads a sample script from the program's resources (":/banks/<name>.prg") and converts it with
 * textoPrototipo; returns "" when the resource cannot be opened.
 */
#include "banks/prototipos.h"

#include <QFile>

#include "banks/mantreglas.h"

namespace tallyra {

std::string scriptPrototipo(std::string_view nombre) {
    QFile f(QStringLiteral(":/banks/") + QString::fromLatin1(nombre.data(), static_cast<int>(nombre.size())) +
            QStringLiteral(".prg"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    return textoPrototipo(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace tallyra
