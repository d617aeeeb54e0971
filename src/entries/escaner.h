// The scanner behind the scanning dialog (TFrmEscaner), over SANE: the
// devices, the three image modes of the dialog, the resolutions a device
// offers, the estimated size of a scan and the scan itself, answered as
// plain rows of bytes (8 bits a sample; black and white packed 8 pixels a
// byte, 1 for black). Editing and saving the image are the dialog's.
//
// SANE is initialised with the first object and ended with the last, so a
// change of SANE_CONFIG_DIR is seen by the next first object.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tallyra {

// The status line of an estimate of S bytes: below 1000000,
// "Tamaño estimado (sin comprimir): " + S / 1024 (no decimals) + " KB";
// else S / 1048576 with two decimals, a trailing "0" dropped and then ",0"
// too ("2,38 MB", "2,5 MB", "2 MB"); above 2147483648 bytes S is first
// divided by 1024 and the unit is " GB".
std::string TextoTamanoEstimado(std::uint64_t bytes);

// The zoom (percent) that fits an image in the editor's client area: the
// whole part of width x 100 / (image width x scale / 100), or the same by
// height when that is smaller. 100 for an empty image.
int ZoomAjustado(int anchoCliente, int altoCliente, int anchoImagen, int altoImagen, double escalaPorCiento);

struct ImagenEscaneada {
    int ancho = 0;
    int alto = 0;
    int canales = 1;  // 1 grey (or black and white), 3 colour
    int bits = 8;     // 8, or 1 for black and white
    int bytesLinea = 0;
    std::vector<unsigned char> datos;  // `alto` rows of `bytesLinea` bytes
    bool Vacia() const { return ancho <= 0 || alto <= 0 || datos.empty(); }
};

class EscanerSane {
public:
    // The image modes as the dialog numbers them.
    enum Modo { kColor = 1, kGrises = 2, kBlancoNegro = 4 };

    EscanerSane();
    ~EscanerSane();
    EscanerSane(const EscanerSane&) = delete;
    EscanerSane& operator=(const EscanerSane&) = delete;

    struct Dispositivo {
        std::string id;      // SANE's device name
        std::string nombre;  // vendor and model, for the list
    };
    // The devices SANE finds now (program text).
    std::vector<Dispositivo> Dispositivos();
    // Opens a device (closing the one open); false with cError set.
    bool Abre(const std::string& id);
    void Cierra();
    bool Abierto() const;

    // A mode the device lacks takes the nearest it has: black and white is
    // grey at 1 bit when the device has no line-art mode, else grey.
    bool SetModo(int modo);
    // The resolutions offered: the device's list, or the usual ones within
    // its range.
    std::vector<int> Resoluciones();
    int Resolucion();
    bool SetResolucion(int dpi);
    // Bytes of the scan as the device now estimates it, uncompressed.
    std::uint64_t TamanoEstimado();
    // Scans a page with the current settings; `progreso` (0 to 100) runs
    // after each read. An empty image when it failed (cError tells why).
    ImagenEscaneada Escanea(const std::function<void(int)>& progreso = {});

    std::string cError;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace tallyra
