// A connection's prepared statements kept for reuse, keyed by their SQL text,
// so that a statement run again (a save's inserts, a page's queries) is not
// parsed and compiled again, nor the triggers it fires. The least recently
// used statement goes once the cache is full. A statement is handed to one
// user at a time: while it is out, the same text asked for again gets a
// statement of its own that is finalized after use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3_stmt;

namespace tallyra {

struct StatementCacheEntry {
    std::string text;
    sqlite3_stmt* statement = nullptr;
    // Bytes of the text that the statement took (the first statement of it).
    std::size_t length = 0;
    // What the connection learns about the result columns on first use.
    std::vector<std::uint8_t> columnKinds;
    bool kindsKnown = false;
    bool inUse = false;
    // Taken out of the cache while in use (cleared or evicted): finalized
    // when it comes back.
    bool dropped = false;
};

class StatementCache {
public:
    using Entry = StatementCacheEntry;

    explicit StatementCache(std::size_t capacity = 128) : capacity_(capacity) {}
    // Finalizes every statement, those still handed out too.
    ~StatementCache();
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // The free statement cached for the text, now in use; null when there is none.
    Entry* acquire(std::string_view text);
    // Keeps a statement prepared for the text (in use); the least recently
    // used free one goes when the cache is full.
    Entry* insert(std::string_view text, sqlite3_stmt* statement, std::size_t length);
    // The entry of a statement handed out by the cache, or null.
    Entry* find(sqlite3_stmt* statement);
    // A statement comes back: it is reset and kept, or finalized when it was
    // dropped meanwhile. Answers sqlite3_reset's code (the last step's error).
    int release(Entry* entry);
    // Finalizes every free statement; those in use go when they come back.
    void clear();

    std::size_t size() const { return byText_.size(); }
    std::size_t capacity() const { return capacity_; }
    // Texts longer than this are run once and not kept.
    static constexpr std::size_t kLongestText = 65536;

private:
    using List = std::list<Entry>;
    void evict();
    void erase(List::iterator it);

    std::size_t capacity_;
    List entries_;  // most recently used first; dropped ones at the back
    // Keyed by views of the entries' own texts (list nodes never move).
    std::unordered_map<std::string_view, List::iterator> byText_;
    std::unordered_map<sqlite3_stmt*, List::iterator> byStatement_;
};

}  // namespace tallyra
