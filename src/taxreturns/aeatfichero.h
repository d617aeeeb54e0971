// Writing one information-return file: the records one after another, with
// no separator or line end, under a temporary name in the chosen folder that
// becomes the chosen name only when every record was written and the file
// closed. A refused record or a failed write leaves no file behind (and an
// older file of that name as it was). The user hears of every end through
// the interaction interface.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace tallyra {

class Progress;
class TAeatRecord;

// The declarant of a return: the company's data as the records take them.
struct DeclaranteAeat {
    std::string nif;
    std::string nombre;
    std::string telefono;  // the landline
    std::string contacto;
    std::string email;
    bool dvd = false;  // support "C" (DVD) instead of "T" (telematic)
};

// The start that every declarant record shares (positions 1 to 135): type
// 1, the model, the year, the declarant's tax id and name, the support, the
// phone, the contact, the declaration's identifier, the complementary and
// substitutive marks and the previous identifier.
void miembrosDeclaranteAeat(TAeatRecord& r, int modelo);
void llenaDeclaranteAeat(TAeatRecord& r, int anio, const DeclaranteAeat& d, std::int64_t identificador);

// The province code of a postal code: the number its first two characters
// form (0 when they form none, as for an empty code).
int codigoProvinciaAeat(std::string_view codPostal);
// A third party of the home country: country "ES" or none (any case, blanks ignored).
bool paisEspanaAeat(std::string_view pais);
// The country code as written: upper case, without blanks.
std::string paisAeat(std::string_view pais);
// The tax id without the country prefix it may be stored with ("FR123..."
// of country FR, "ES..." of a Spanish one): the records carry the country
// in a field of its own.
std::string nifSinPaisAeat(std::string_view cif, std::string_view pais);
// The province code of a third party: 99 abroad, else from the postal code.
int provinciaAeat(std::string_view pais, std::string_view codPostal);

// The messages of the file's writing.
std::string msgAeatNoCreado();       // "No se pudo crear el fichero de exportación. Proceso abortado"
std::string msgAeatErrorCreacion();  // "Error en creación de fichero de exportación" (190)
std::string msgAeatErrorGrabacion(); // "Error en grabación del fichero de exportación"
std::string msgAeatGrabado();        // "Proceso de grabación de fichero de exportación realizado con éxito"
std::string msgAeatNoGrabado();      // the line added to a refusal: nothing was written

class AeatFichero {
public:
    AeatFichero() = default;
    ~AeatFichero();  // an unfinished file is abandoned
    AeatFichero(const AeatFichero&) = delete;
    AeatFichero& operator=(const AeatFichero&) = delete;

    // Creates the temporary file beside `path` (Windows-1252); on failure
    // shows `failure` and answers false.
    bool Crea(const std::string& path, const std::string& failure);
    // Appends the record's text. A layout that fails its check or a value
    // too wide for its member refuses the whole file: the reason is shown,
    // the file abandoned, and false answered.
    bool Graba(const TAeatRecord& record);
    // Flushes, closes and puts the file in place; shows the success message
    // or the write error (and then leaves no file). Answers whether it worked.
    bool Cierra();
    // Removes the temporary file.
    void Abandona();

    bool abierto() const { return fd_ >= 0; }
    long registros() const { return records_; }

private:
    bool write(std::string_view bytes);

    int fd_ = -1;
    bool failed_ = false;
    long records_ = 0;
    std::filesystem::path temp_, final_;
    std::string buffer_;
};

}  // namespace tallyra
