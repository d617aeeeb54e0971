/*
 * Wraps SANE's C interface as the scanner object of the scanning dialog, plus two helpers for the
 * dialog's size text and fit-to-window zoom. A count of live EscanerSane objects, shared by all of
 * them, decides when sane_init and sane_exit run. Each object's Impl holds at most one open device
 * handle, and every option helper goes through it, looking the option up by name on each call. The
 * settings calls act on the device opened by Abre; Escanea then reads frames until the last one,
 * cancels, and merges the frames into one image of 8-bit samples, or returns a 1-bit grey frame
 * packed as the device sent it.
 */
#include "entries/escaner.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "core/picture.h"
#include "core/text.h"

namespace tallyra {

// Texts ----------------------------------------------------------------------------------------------

std::string TextoTamanoEstimado(std::uint64_t bytes) {
    const std::string cabecera = ansi(u8"Tamaño estimado (sin comprimir): ");
    // Below 1000000 bytes the size is shown in kilobytes, rounded to the nearest: 512000 bytes /
    // 1024 gives "500 KB".
    if (bytes < 1000000)
        return cabecera + std::to_string(static_cast<std::uint64_t>(std::llround(bytes / 1024.0))) + " KB";
    double s = static_cast<double>(bytes);
    std::string unidad = " MB";
    // Above 2 GiB the bytes are first divided by 1024, so the division by 1048576 below yields
    // gigabytes: 3221225472 bytes gives 3145728, then 3.00, then "3 GB".
    if (bytes > 2147483648ULL) {
        s /= 1024;
        unidad = " GB";
    }
    // The picture gives two decimals with a decimal comma and pads with leading blanks, which the
    // next line strips.
    std::string n = transform(Value::number(s / 1048576, 10, 2), "@E 999,999.99", PictureSettings{});
    n.erase(0, n.find_first_not_of(' '));
    // The two trims drop a zero second decimal, then ",0" as a whole: "2,50" becomes "2,5", and
    // "2,00" becomes "2,0" and then "2". Between 1000000 and 1048576 bytes the value is below one,
    // as in "0,95 MB".
    if (!n.empty() && n.back() == '0') n.pop_back();
    if (!n.empty() && n.back() == '0') n.resize(n.size() >= 2 ? n.size() - 2 : 0);
    return cabecera + n + unidad;
}

// The image's shown width is its pixels times the scale percent. For a client area of 800 x 600,
// an image of 1600 x 1200 and a scale of 100, width gives 50 and height gives 50, so the zoom is
// 50. It is never below 1.
int ZoomAjustado(int anchoCliente, int altoCliente, int anchoImagen, int altoImagen, double escala) {
    if (anchoImagen <= 0 || altoImagen <= 0 || escala <= 0) return 100;
    const double porAncho = anchoCliente * 100.0 / (anchoImagen * escala / 100.0);
    const double porAlto = altoCliente * 100.0 / (altoImagen * escala / 100.0);
    return std::max(1, static_cast<int>(std::min(porAncho, porAlto)));
}

// SANE -------------------------------------------------------------------------------------------------

namespace {

// Counts the EscanerSane objects alive: the constructor increments it and the destructor
// decrements it.
int& usuarios() {
    static int n = 0;
    return n;
}

// Only the text is lowercased, so the parts passed must already be lowercase, as SetModo's
// literals are.
bool contiene(std::string_view texto, std::string_view parte) {
    std::string t = lowerAscii(texto);
    return t.find(parte) != std::string::npos;
}

std::string estado(SANE_Status s) { return sane_strstatus(s); }

}  // namespace

// Holds the open handle; a null handle means no device is open, and opcion then answers -1.
struct EscanerSane::Impl {
    SANE_Handle h = nullptr;

    // The option's number, or -1.
    int opcion(const char* nombre) const {
        if (!h) return -1;
        // SANE numbers real options from 1, because option 0 holds the option count. The loop ends
        // when the descriptor past the last option comes back null.
        for (SANE_Int i = 1;; ++i) {
            const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
            if (!d) return -1;
            // An inactive option is treated as absent, so an option the current mode disables
            // answers -1.
            if (d->name && std::strcmp(d->name, nombre) == 0 && SANE_OPTION_IS_ACTIVE(d->cap)) return i;
        }
    }
    // Any number not above zero, such as opcion's -1, gives null, so callers can pass opcion's
    // result straight in.
    const SANE_Option_Descriptor* descriptor(int i) const { return i > 0 ? sane_get_option_descriptor(h, i) : nullptr; }

    std::vector<std::string> textos(int i) const {
        std::vector<std::string> out;
        const SANE_Option_Descriptor* d = descriptor(i);
        if (d && d->constraint_type == SANE_CONSTRAINT_STRING_LIST)
            for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s) out.emplace_back(*s);
        return out;
    }
    bool ponTexto(int i, const std::string& valor) {
        const SANE_Option_Descriptor* d = descriptor(i);
        if (!d || d->type != SANE_TYPE_STRING) return false;
        // The buffer is the option's declared size, or the value's length plus one if that is
        // larger. It is zero-filled, so the copied text is always terminated.
        std::vector<char> buf(static_cast<std::size_t>(std::max<SANE_Int>(d->size, static_cast<SANE_Int>(valor.size()) + 1)), 0);
        std::memcpy(buf.data(), valor.data(), valor.size());
        return sane_control_option(h, i, SANE_ACTION_SET_VALUE, buf.data(), nullptr) == SANE_STATUS_GOOD;
    }
    // A numeric option (integer or fixed point) as a number.
    std::vector<double> numeros(int i) const {
        std::vector<double> out;
        const SANE_Option_Descriptor* d = descriptor(i);
        if (!d || d->constraint_type != SANE_CONSTRAINT_WORD_LIST) return out;
        // In a SANE word list, element 0 holds the count of the values that follow. Fixed-point
        // values are unfixed to doubles.
        for (SANE_Int k = 1; k <= d->constraint.word_list[0]; ++k)
            out.push_back(d->type == SANE_TYPE_FIXED ? SANE_UNFIX(d->constraint.word_list[k])
                                                      : d->constraint.word_list[k]);
        return out;
    }
    bool leeNumero(int i, double& valor) const {
        const SANE_Option_Descriptor* d = descriptor(i);
        // The whole value array is read, in words, and only its first element is answered; an
        // option smaller than one word is refused.
        if (!d || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED) || d->size < static_cast<SANE_Int>(sizeof(SANE_Word)))
            return false;
        std::vector<SANE_Word> w(static_cast<std::size_t>(d->size) / sizeof(SANE_Word));
        if (sane_control_option(h, i, SANE_ACTION_GET_VALUE, w.data(), nullptr) != SANE_STATUS_GOOD) return false;
        valor = d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w[0]) : w[0];
        return true;
    }
    bool ponNumero(int i, double valor) {
        const SANE_Option_Descriptor* d = descriptor(i);
        if (!d || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED)) return false;
        // A vector option gets the same value in every element, with at least one word written.
        // Integer options take the value rounded to the nearest.
        std::vector<SANE_Word> w(std::max<std::size_t>(1, static_cast<std::size_t>(d->size) / sizeof(SANE_Word)));
        const SANE_Word v = d->type == SANE_TYPE_FIXED ? SANE_FIX(valor) : static_cast<SANE_Word>(std::lround(valor));
        std::fill(w.begin(), w.end(), v);
        return sane_control_option(h, i, SANE_ACTION_SET_VALUE, w.data(), nullptr) == SANE_STATUS_GOOD;
    }
    bool permiteNumero(int i, double valor) const {
        const SANE_Option_Descriptor* d = descriptor(i);
        if (!d) return false;
        // List membership is an exact comparison of doubles. A range is checked inclusively with
        // its step ignored, and an option with no constraint accepts any value.
        if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
            std::vector<double> v = numeros(i);
            return std::find(v.begin(), v.end(), valor) != v.end();
        }
        if (d->constraint_type == SANE_CONSTRAINT_RANGE) {
            const SANE_Range* r = d->constraint.range;
            auto f = [&](SANE_Word w) { return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : w; };
            return valor >= f(r->min) && valor <= f(r->max);
        }
        return true;
    }
};

EscanerSane::EscanerSane() : d_(std::make_unique<Impl>()) {
    // Only the first live object initialises SANE. The version it reports is not used, and no
    // authorisation callback is given.
    if (usuarios()++ == 0) {
        SANE_Int version = 0;
        sane_init(&version, nullptr);
    }
}

EscanerSane::~EscanerSane() {
    // The device is closed before the last object ends SANE, because the handle must not outlive
    // sane_exit.
    Cierra();
    if (--usuarios() == 0) sane_exit();
}

std::vector<EscanerSane::Dispositivo> EscanerSane::Dispositivos() {
    std::vector<Dispositivo> out;
    const SANE_Device** lista = nullptr;
    // SANE_FALSE asks for network devices as well as local ones. A failed query answers an empty
    // list.
    if (sane_get_devices(&lista, SANE_FALSE) != SANE_STATUS_GOOD || !lista) return out;
    for (const SANE_Device** d = lista; *d; ++d) {
        std::string nombre = std::string((*d)->vendor ? (*d)->vendor : "") + " " + ((*d)->model ? (*d)->model : "");
        nombre.erase(0, nombre.find_first_not_of(' '));
        // A device with neither vendor nor model leaves only the blank, which the trim removes, so
        // SANE's device name is shown instead.
        if (nombre.empty()) nombre = (*d)->name;
        out.push_back({fromUtf8((*d)->name), fromUtf8(nombre)});
    }
    return out;
}

bool EscanerSane::Abre(const std::string& id) {
    // Any device already open is closed first. On failure the handle is reset to null and cError
    // takes SANE's status text.
    Cierra();
    cError.clear();
    SANE_Status s = sane_open(toUtf8(id).c_str(), &d_->h);
    if (s != SANE_STATUS_GOOD) {
        d_->h = nullptr;
        cError = estado(s);
        return false;
    }
    return true;
}

void EscanerSane::Cierra() {
    if (d_->h) sane_close(d_->h);
    d_->h = nullptr;
}

bool EscanerSane::Abierto() const { return d_->h != nullptr; }

bool EscanerSane::SetModo(int modo) {
    if (!d_->h) return false;
    const int op = d_->opcion(SANE_NAME_SCAN_MODE);
    const std::vector<std::string> modos = d_->textos(op);
    // Backends name their modes differently, so a mode is matched by a lowercase part of its name.
    // The first offered mode containing any of the parts wins.
    auto busca = [&](std::initializer_list<std::string_view> partes) -> std::string {
        for (const std::string& m : modos)
            for (std::string_view p : partes)
                if (contiene(m, p)) return m;
        return {};
    };
    const std::string color = busca({"color", "colour"});
    const std::string gris = busca({"gray", "grey"});
    const std::string lineart = busca({"lineart", "binary", "black"});
    // Colour takes the colour mode, and black and white takes line art when offered, else grey.
    // Any other value takes grey. If the choice is empty, grey is used, then colour. For a device
    // offering "Color" and "Gray", black and white takes "Gray".
    std::string elegido = modo == kColor ? color : modo == kBlancoNegro && !lineart.empty() ? lineart : gris;
    if (elegido.empty()) elegido = !gris.empty() ? gris : color;
    // The result is true when there is no mode option or no matching name, because the mode is
    // then left as it is; it is false only when setting the mode fails. The depth does not count
    // towards it.
    bool ok = op < 0 || elegido.empty() || d_->ponTexto(op, elegido);
    // Depth: 1 bit for black and white on a grey mode, else 8 when offered.
    const int prof = d_->opcion(SANE_NAME_BIT_DEPTH);
    if (prof > 0) {
        // A black and white scan on a mode other than line art asks for 1 bit; every other case
        // asks for 8. The depth is changed only when the device accepts that value.
        const double bits = modo == kBlancoNegro && elegido != lineart ? 1 : 8;
        if (d_->permiteNumero(prof, bits)) d_->ponNumero(prof, bits);
    }
    return ok;
}

std::vector<int> EscanerSane::Resoluciones() {
    std::vector<int> out;
    const int op = d_->opcion(SANE_NAME_SCAN_RESOLUTION);
    const SANE_Option_Descriptor* d = d_->descriptor(op);
    if (!d) return out;
    // A device list is used as given, rounded. A range, or no constraint at all, filters the ten
    // common values, and all ten pass when there is no constraint.
    if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
        for (double v : d_->numeros(op)) out.push_back(static_cast<int>(std::lround(v)));
    } else {
        for (int v : {75, 100, 150, 200, 240, 300, 400, 600, 1200, 2400})
            if (d_->permiteNumero(op, v)) out.push_back(v);
    }
    // Rounding can repeat a value and a device list need not be ordered, hence the sort and
    // unique.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

int EscanerSane::Resolucion() {
    double v = 0;
    // 0 when there is no active resolution option or it cannot be read.
    return d_->leeNumero(d_->opcion(SANE_NAME_SCAN_RESOLUTION), v) ? static_cast<int>(std::lround(v)) : 0;
}

bool EscanerSane::SetResolucion(int dpi) {
    const int op = d_->opcion(SANE_NAME_SCAN_RESOLUTION);
    return op > 0 && d_->ponNumero(op, dpi);
}

std::uint64_t EscanerSane::TamanoEstimado() {
    SANE_Parameters p{};
    // Before a scan starts, sane_get_parameters gives the device's estimate; unknown line counts
    // (SANE uses -1) give 0. For 2480 bytes a line and 3508 lines, the estimate is 8699840 bytes,
    // which TextoTamanoEstimado shows as "8,3 MB".
    if (!d_->h || sane_get_parameters(d_->h, &p) != SANE_STATUS_GOOD || p.lines <= 0 || p.bytes_per_line <= 0) return 0;
    const std::uint64_t marco = static_cast<std::uint64_t>(p.bytes_per_line) * static_cast<std::uint64_t>(p.lines);
    // A three-pass scanner tells one colour of three.
    return p.format == SANE_FRAME_RED || p.format == SANE_FRAME_GREEN || p.format == SANE_FRAME_BLUE ? 3 * marco : marco;
}

namespace {

// One frame as the device sent it.
struct Marco {
    // Parameters as sane_get_parameters reported them for this frame, before it was read.
    SANE_Parameters p{};
    std::vector<unsigned char> datos;
};

// A sample of the frame's line at position `x` of channel `c` as 8 bits.
unsigned char muestra(const Marco& m, int fila, int x, int canales, int c) {
    const unsigned char* linea = m.datos.data() + static_cast<std::size_t>(fila) * m.p.bytes_per_line;
    const int i = x * canales + c;
    // 16-bit samples come in the machine's byte order (SANE's rule); the high byte is kept. For
    // 1-bit samples the highest bit of each byte comes first, and a set bit gives 255.
    if (m.p.depth == 16) {
        std::uint16_t v;
        std::memcpy(&v, linea + 2 * i, 2);
        return static_cast<unsigned char>(v >> 8);
    }
    if (m.p.depth == 1) return (linea[i / 8] >> (7 - i % 8)) & 1 ? 255 : 0;
    return linea[i];
}

}  // namespace

ImagenEscaneada EscanerSane::Escanea(const std::function<void(int)>& progreso) {
    cError.clear();
    ImagenEscaneada img;
    if (!d_->h) {
        cError = "No hay dispositivo abierto";
        return img;
    }
    std::vector<Marco> marcos;
    SANE_Status s = SANE_STATUS_GOOD;
    bool ultimo = false;
    // Each frame needs its own sane_start. Single-pass devices send one frame, and three-pass
    // devices send red, green and blue frames, with last_frame set only on the final one.
    while (!ultimo) {
        s = sane_start(d_->h);
        if (s != SANE_STATUS_GOOD) break;
        Marco m;
        s = sane_get_parameters(d_->h, &m.p);
        if (s != SANE_STATUS_GOOD) break;
        ultimo = m.p.last_frame;
        const std::uint64_t esperado =
            m.p.lines > 0 ? static_cast<std::uint64_t>(m.p.lines) * static_cast<std::uint64_t>(m.p.bytes_per_line) : 0;
        m.datos.reserve(esperado);
        unsigned char buf[32768];
        for (;;) {
            SANE_Int n = 0;
            s = sane_read(d_->h, buf, sizeof buf, &n);
            // Reading ends at the first status other than good. Only EOF completes the frame; any
            // other status stops the whole scan with that status.
            if (s != SANE_STATUS_GOOD) break;
            m.datos.insert(m.datos.end(), buf, buf + n);
            // Progress stays at 99 or below while reading, so 100 is reported only after the scan
            // has ended.
            if (progreso && esperado > 0) progreso(static_cast<int>(std::min<std::uint64_t>(99, m.datos.size() * 100 / esperado)));
        }
        if (s != SANE_STATUS_EOF) break;
        s = SANE_STATUS_GOOD;
        marcos.push_back(std::move(m));
    }
    // The scan is cancelled whether it finished or stopped, which returns the handle to idle for
    // the next Escanea.
    sane_cancel(d_->h);
    if (progreso) progreso(100);
    if (s != SANE_STATUS_GOOD || marcos.empty()) {
        cError = estado(s);
        return img;
    }
    const Marco& primero = marcos.front();
    if (primero.p.bytes_per_line <= 0 || primero.p.pixels_per_line <= 0) {
        cError = "Imagen sin datos";
        return img;
    }
    img.ancho = primero.p.pixels_per_line;
    // The height comes from the bytes received, not from the reported line count, which may be
    // unknown: 8699840 bytes at 2480 a line gives 3508 rows.
    img.alto = static_cast<int>(primero.datos.size() / static_cast<std::size_t>(primero.p.bytes_per_line));
    // A 1-bit grey frame is kept packed, exactly as the device sent it.
    if (primero.p.format == SANE_FRAME_GRAY && primero.p.depth == 1) {
        img.canales = 1;
        img.bits = 1;
        img.bytesLinea = primero.p.bytes_per_line;
        img.datos.assign(primero.datos.begin(),
                         primero.datos.begin() + static_cast<std::ptrdiff_t>(img.alto) * img.bytesLinea);
        return img;
    }
    img.canales = primero.p.format == SANE_FRAME_GRAY ? 1 : 3;
    img.bits = 8;
    img.bytesLinea = img.ancho * img.canales;
    // Every other image becomes 8 bits a sample, in rows of width times channels (a colour image
    // 2480 pixels wide gives 7440 bytes). The zero fill leaves any channel no frame supplied at 0.
    img.datos.assign(static_cast<std::size_t>(img.bytesLinea) * img.alto, 0);
    for (const Marco& m : marcos) {
        // Each frame is clipped to the first frame's height and width.
        const int filas = std::min(img.alto, static_cast<int>(m.datos.size() / static_cast<std::size_t>(m.p.bytes_per_line)));
        const int ancho = std::min(img.ancho, m.p.pixels_per_line);
        // Where this frame's samples go: every channel, or the one it carries.
        const int canalesMarco = m.p.format == SANE_FRAME_RGB ? 3 : 1;
        // A red, green or blue frame fills only its own channel of the three. An RGB frame fills
        // all three, and a grey frame fills one.
        const int destino = m.p.format == SANE_FRAME_RED ? 0 : m.p.format == SANE_FRAME_GREEN ? 1
                            : m.p.format == SANE_FRAME_BLUE ? 2 : -1;
        for (int y = 0; y < filas; ++y) {
            unsigned char* out = img.datos.data() + static_cast<std::size_t>(y) * img.bytesLinea;
            for (int x = 0; x < ancho; ++x) {
                if (destino >= 0) {
                    out[x * 3 + destino] = muestra(m, y, x, 1, 0);
                } else {
                    for (int c = 0; c < canalesMarco; ++c) out[x * img.canales + c] = muestra(m, y, x, canalesMarco, c);
                }
            }
        }
    }
    return img;
}

}  // namespace tallyra
