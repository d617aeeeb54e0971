/*
 * Keeps a process-wide list of secret strings and masks them in text with kRedacted. All three
 * entry points lock the same mutex, so registering, forgetting and redacting never run at the same
 * time. The list holds no empty or duplicate entries and is kept longest first; redactSecrets
 * relies on that order when two secrets start at the same position.
 */
#include "core/secrets.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace tallyra {

namespace {
std::mutex mutex;
// Function-local static, created on first use.
std::vector<std::string>& secrets() {
    static std::vector<std::string> list;
    return list;
}
}  // namespace

void registerSecret(std::string_view secret) {
    // Empty strings are ignored, since they would match at every position.
    if (secret.empty()) return;
    std::lock_guard lock(mutex);
    auto& list = secrets();
    if (std::find(list.begin(), list.end(), secret) != list.end()) return;
    list.emplace_back(secret);
    // Longest first, so a secret that contains another is hidden whole.
    std::stable_sort(list.begin(), list.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

void forgetSecret(std::string_view secret) {
    std::lock_guard lock(mutex);
    auto& list = secrets();
    // Removes every equal entry; std::remove keeps the order of the rest, so the list stays
    // longest first.
    list.erase(std::remove(list.begin(), list.end(), secret), list.end());
}

namespace {

// A letter or digit of the program's text (Windows-1252: bytes above 127 are letters).
bool wordByte(char c) {
    auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

bool listed(const std::vector<std::string>& list, std::string_view value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

std::string redactSecrets(std::string_view text) {
    std::lock_guard lock(mutex);
    const auto& list = secrets();
    // Text that is exactly one secret is replaced whole.
    if (!text.empty() && listed(list, text)) return std::string(kRedacted);
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        bool hit = false;
        // A match may start only at the beginning or after a non-word byte. It must also end at
        // the end of the text or before a non-word byte. So with the secret "abc", "pw=abc;" is
        // masked, but "xabc" and "abcd" are not.
        if (i == 0 || !wordByte(text[i - 1])) {
            // A quoted value is a value whatever its length.
            const char quote = i > 0 && (text[i - 1] == '\'' || text[i - 1] == '"') ? text[i - 1] : '\0';
            // The first secret that matches at i wins; since the list is longest first, that is
            // the longest match.
            for (const std::string& s : list) {
                if (text.compare(i, s.size(), s) != 0) continue;
                std::size_t end = i + s.size();
                const bool quoted = quote != '\0' && end < text.size() && text[end] == quote;
                if (!quoted && end < text.size() && wordByte(text[end])) continue;
                out += kRedacted;
                i = end;
                hit = true;
                break;
            }
        }
        // With no match, one byte is copied and the scan moves to the next position.
        if (!hit) out += text[i++];
    }
    return out;
}

}  // namespace tallyra
