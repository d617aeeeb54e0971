// The connection's cache of prepared statements (see statementcache.h).
#include "storage/statementcache.h"

#include <sqlite3.h>

namespace tallyra {

// Entries still handed out are finalized too, so no Entry pointer may be used once the cache is
// gone.
StatementCache::~StatementCache() {
    for (Entry& e : entries_) sqlite3_finalize(e.statement);
}

StatementCache::Entry* StatementCache::acquire(std::string_view text) {
    auto it = byText_.find(text);
    if (it == byText_.end() || it->second->inUse) return nullptr;
    // The node moves to the front as most recently used; splice keeps the iterators held by both
    // maps valid.
    entries_.splice(entries_.begin(), entries_, it->second);
    Entry& e = *it->second;
    e.inUse = true;
    return &e;
}

StatementCache::Entry* StatementCache::insert(std::string_view text, sqlite3_stmt* statement, std::size_t length) {
    // A null answer means the statement was not kept: the capacity is zero, the text is longer
    // than kLongestText, or the text is already present, even while in use.
    if (capacity_ == 0 || text.size() > kLongestText || byText_.count(text)) return nullptr;
    while (byText_.size() >= capacity_ && byText_.size() > 0) {
        std::size_t before = byText_.size();
        evict();
        if (byText_.size() == before) break;  // all in use: the cache grows past its bound for a while
    }
    entries_.emplace_front();
    Entry& e = entries_.front();
    e.text.assign(text);
    e.statement = statement;
    e.length = length;
    e.inUse = true;
    // The key views e.text, so the text has to be assigned before this line.
    byText_.emplace(std::string_view(e.text), entries_.begin());
    byStatement_.emplace(statement, entries_.begin());
    return &e;
}

StatementCache::Entry* StatementCache::find(sqlite3_stmt* statement) {
    auto it = byStatement_.find(statement);
    return it == byStatement_.end() ? nullptr : &*it->second;
}

int StatementCache::release(Entry* entry) {
    auto it = byStatement_.find(entry->statement);
    if (it == byStatement_.end()) return SQLITE_MISUSE;
    int rc = sqlite3_reset(entry->statement);
    entry->inUse = false;
    if (entry->dropped) erase(it->second);
    return rc;
}

void StatementCache::clear() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        auto next = std::next(it);
        if (it->inUse) {
            if (!it->dropped) {
                // Removing the text key lets a fresh statement for that text be inserted. The
                // marked entry stays listed until release erases it.
                byText_.erase(std::string_view(it->text));
                it->dropped = true;
            }
        } else {
            erase(it);
        }
        it = next;
    }
}

// The least recently used free statement goes.
void StatementCache::evict() {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (it->inUse) continue;
        // base() of a reverse iterator points one past its element, hence std::prev.
        erase(std::prev(it.base()));
        return;
    }
}

void StatementCache::erase(List::iterator it) {
    // A dropped entry's text key is already gone and may now belong to a newer entry, so it is
    // left alone.
    if (!it->dropped) byText_.erase(std::string_view(it->text));
    byStatement_.erase(it->statement);
    sqlite3_finalize(it->statement);
    entries_.erase(it);
}

}  // namespace tallyra
