// SHA-256 in lower-case hexadecimal, of bytes given a piece at a time: what
// backups and downloaded installers are checked against.
#pragma once

#include <cstddef>
#include <string>

namespace tallyra {

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(const void* data, std::size_t n);
    // The digest of everything given; "" when it could not be made.
    std::string hex();

private:
    void* ctx_;  // the library's context
    bool ok_;
};

}  // namespace tallyra
