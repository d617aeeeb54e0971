// ICU's Spanish collator stands in for the system locale comparison: the
// Windows-1252 bytes are widened to UTF-16 (every byte maps) and compared at
// secondary strength (no case) or tertiary strength (case last).
#include "storage/collations.h"

#include <sqlite3.h>
#include <unicode/ucol.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "core/text.h"

namespace tallyra {

namespace {

struct Collator {
    UCollator* coll = nullptr;
    std::vector<UChar> a, b;

    explicit Collator(LocaleCase mode) {
        UErrorCode status = U_ZERO_ERROR;
        coll = ucol_open("es", &status);
        if (U_FAILURE(status)) {
            coll = nullptr;
            return;
        }
        ucol_setStrength(coll, mode == LocaleCase::Ignore ? UCOL_SECONDARY : UCOL_TERTIARY);
    }
    ~Collator() {
        if (coll) ucol_close(coll);
    }
    Collator(const Collator&) = delete;
    Collator& operator=(const Collator&) = delete;

    int compare(std::string_view x, std::string_view y) {
        if (!coll) return compareBytes(x, y);
        widen(x, a);
        widen(y, b);
        UCollationResult r = ucol_strcoll(coll, a.data(), static_cast<int32_t>(a.size()), b.data(),
                                          static_cast<int32_t>(b.size()));
        return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
    }

    static void widen(std::string_view s, std::vector<UChar>& out) {
        out.resize(s.size());
        for (std::size_t i = 0; i < s.size(); ++i) out[i] = static_cast<UChar>(ansiToUnicode(static_cast<unsigned char>(s[i])));
    }

    static int compareBytes(std::string_view x, std::string_view y) {
        int c = x.compare(y);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
};

int collate(void* data, int n1, const void* s1, int n2, const void* s2) {
    auto* c = static_cast<Collator*>(data);
    std::string_view a(static_cast<const char*>(s1), static_cast<std::size_t>(n1));
    std::string_view b(static_cast<const char*>(s2), static_cast<std::size_t>(n2));
    try {
        return c->compare(a, b);
    } catch (...) {  // nothing may unwind through SQLite; keep a consistent order
        return Collator::compareBytes(a, b);
    }
}

void destroy(void* data) { delete static_cast<Collator*>(data); }

}  // namespace

int compareLocaleAnsi(std::string_view a, std::string_view b, LocaleCase mode) {
    thread_local Collator noCase(LocaleCase::Ignore);
    thread_local Collator withCase(LocaleCase::Respect);
    return (mode == LocaleCase::Ignore ? noCase : withCase).compare(a, b);
}

int registerLocaleCollations(sqlite3* db) {
    // One collator per connection: a connection is used by one thread at a time.
    const std::pair<const char*, LocaleCase> collations[] = {{"WinLocaleAnsiNoCase", LocaleCase::Ignore},
                                                             {"WinLocaleAnsiCase", LocaleCase::Respect}};
    for (const auto& [name, mode] : collations) {
        auto c = std::make_unique<Collator>(mode);
        int rc = sqlite3_create_collation_v2(db, name, SQLITE_UTF8, c.get(), collate, destroy);
        if (rc != SQLITE_OK) return rc;
        c.release();
    }
    return SQLITE_OK;
}

}  // namespace tallyra
