#include "core/secrets.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace tallyra {

namespace {
std::mutex mutex;
std::vector<std::string>& secrets() {
    static std::vector<std::string> list;
    return list;
}
}  // namespace

void registerSecret(std::string_view secret) {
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
    list.erase(std::remove(list.begin(), list.end(), secret), list.end());
}

std::string redactSecrets(std::string_view text) {
    std::lock_guard lock(mutex);
    const auto& list = secrets();
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        bool hit = false;
        for (const std::string& s : list) {
            if (text.compare(i, s.size(), s) == 0) {
                out += kRedacted;
                i += s.size();
                hit = true;
                break;
            }
        }
        if (!hit) out += text[i++];
    }
    return out;
}

}  // namespace tallyra
