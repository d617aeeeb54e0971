/*
 * Implements Value's out-of-line members and HashData, the insertion-ordered table behind hash
 * values. Nested arrays and hashes are freed through a per-thread list, so destroying a deep
 * structure runs in a loop instead of in recursion. HashData keeps pairs in slots_, with a
 * parallel hashes_ vector and an open-addressing index_ of (hash, slot+1) entries. A removal
 * leaves a hole marked kHole, and position, removeAt, pairs and valueAt first run compact, which
 * closes holes and rebuilds the index. Text keys are hashed with ASCII upper-cased when case does
 * not matter, matching sameKey.
 */
#include "core/value.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>

#include "core/hashdata.h"

namespace tallyra {

namespace {

// Arrays and hashes whose holder is being freed: they are freed here one at a
// time instead of inside their holder's destructor.
thread_local std::vector<Value> gPorLiberar;
// Marks a drain in progress, so a destructor run by the drain only adds to the list and leaves the
// freeing to the outer loop.
thread_local bool gLiberando = false;

void aplaza(Value& v) {
    if (v.isArray() || v.isHash()) gPorLiberar.push_back(std::move(v));
}

void liberaAplazados() {
    if (gLiberando) return;
    gLiberando = true;
    while (!gPorLiberar.empty()) {
        // v is destroyed at the end of each turn; if it was the last holder, its ArrayData or
        // HashData destructor runs here and pushes its own children, which this same loop then
        // takes, so the stack grows by one level only.
        Value v = std::move(gPorLiberar.back());
        gPorLiberar.pop_back();
    }
    gLiberando = false;
}

}  // namespace

ArrayData::~ArrayData() {
    for (Value& v : items) aplaza(v);
    liberaAplazados();
}

HashData::~HashData() {
    for (auto& [k, v] : slots_) {
        aplaza(k);
        aplaza(v);
    }
    // The default value is deferred as well, since it can hold a nested array or hash.
    aplaza(defaultValue);
    liberaAplazados();
}

namespace {
const std::string& emptyString() {
    static const std::string s;
    return s;
}
}  // namespace

Value CodeBlock::call(const Value* args, std::size_t count) {
    return eval(std::vector<Value>(args, args + count));
}

Value Value::text(std::string s) {
    Value v;
    v.type_ = ValueType::Text;
    v.p_ = std::const_pointer_cast<std::string>(std::make_shared<const std::string>(std::move(s)));
    return v;
}

Value Value::date(std::int32_t dayNumber) noexcept {
    Value v;
    v.type_ = ValueType::Date;
    v.u_.ts.day = dayNumber;
    v.u_.ts.ms = 0;
    return v;
}

Value Value::timestamp(std::int32_t dayNumber, std::int32_t millis) noexcept {
    Value v;
    v.type_ = ValueType::Timestamp;
    v.u_.ts.day = dayNumber;
    v.u_.ts.ms = millis;
    return v;
}

Value Value::array(std::vector<Value> items) {
    auto d = std::make_shared<ArrayData>();
    d->items = std::move(items);
    return array(std::move(d));
}

Value Value::array(std::shared_ptr<ArrayData> data) {
    Value v;
    v.type_ = ValueType::Array;
    v.p_ = std::move(data);
    return v;
}

Value Value::hash() {
    Value v;
    v.type_ = ValueType::Hash;
    v.p_ = std::make_shared<HashData>();
    return v;
}

Value Value::object(std::shared_ptr<Object> o) {
    Value v;
    v.type_ = o ? ValueType::Object : ValueType::Nil;
    v.p_ = std::move(o);
    return v;
}

Value Value::block(std::shared_ptr<CodeBlock> b) {
    Value v;
    v.type_ = b ? ValueType::Block : ValueType::Nil;
    v.p_ = std::move(b);
    return v;
}

Value Value::ref(std::shared_ptr<Value> cell) {
    Value v;
    v.type_ = cell ? ValueType::Ref : ValueType::Nil;
    v.p_ = std::move(cell);
    return v;
}

void Value::appendText(std::string_view more) {
    // A value that is not a text is left as it is.
    if (type_ != ValueType::Text) return;
    if (p_.use_count() == 1) {
        static_cast<std::string*>(p_.get())->append(more);
        return;
    }
    std::string joined;
    joined.reserve(asText().size() + more.size());
    joined += asText();
    joined += more;
    p_ = std::make_shared<std::string>(std::move(joined));
}

std::int64_t Value::asInteger() const noexcept {
    if (type_ != ValueType::Number || !std::isfinite(u_.n)) return 0;
    // Past the range the nearest end, as a conversion cannot say more.
    constexpr double k2To63 = 9223372036854775808.0;
    if (u_.n >= k2To63) return std::numeric_limits<std::int64_t>::max();
    if (u_.n < -k2To63) return std::numeric_limits<std::int64_t>::min();
    // low_ restores the bits the double lost: for 2^53+1, u_.n is 2^53 and low_ is 1.
    return static_cast<std::int64_t>(u_.n) + low_;
}

void Value::setExactInteger(std::int64_t n) noexcept {
    double d = static_cast<double>(n);
    // 2^63 itself is no int64: the double below it, whose spacing is 2^10.
    if (d >= 9223372036854775808.0) d = 9223372036854774784.0;
    u_.n = d;
    // For INT64_MAX, d ends as 2^63 - 1024 and low_ as 1023, which asInteger adds back.
    low_ = static_cast<std::int16_t>(n - static_cast<std::int64_t>(d));
}

const std::string& Value::asText() const noexcept {
    if (type_ != ValueType::Text) return emptyString();
    return *static_cast<const std::string*>(p_.get());
}

std::int32_t Value::asDay() const noexcept {
    if (type_ == ValueType::Date || type_ == ValueType::Timestamp) return u_.ts.day;
    return kEmptyDay;
}

ArrayData* Value::arrayData() const noexcept {
    return type_ == ValueType::Array ? static_cast<ArrayData*>(p_.get()) : nullptr;
}

std::shared_ptr<ArrayData> Value::arrayShared() const noexcept {
    if (type_ != ValueType::Array) return {};
    // The aliasing constructor shares ownership with p_ while pointing at the typed data, so the
    // returned pointer keeps the array alive.
    return std::shared_ptr<ArrayData>(p_, static_cast<ArrayData*>(p_.get()));
}

std::vector<Value>& Value::items() const {
    auto* d = arrayData();
    if (!d) throw std::logic_error("Value::items on a value that is not an array");
    return d->items;
}

HashData* Value::hashData() const noexcept {
    return type_ == ValueType::Hash ? static_cast<HashData*>(p_.get()) : nullptr;
}

Object* Value::asObject() const noexcept {
    return type_ == ValueType::Object ? static_cast<Object*>(p_.get()) : nullptr;
}

std::shared_ptr<Object> Value::objectShared() const noexcept {
    if (type_ != ValueType::Object) return {};
    return std::shared_ptr<Object>(p_, static_cast<Object*>(p_.get()));
}

CodeBlock* Value::asBlock() const noexcept {
    return type_ == ValueType::Block ? static_cast<CodeBlock*>(p_.get()) : nullptr;
}

std::shared_ptr<CodeBlock> Value::blockShared() const noexcept {
    if (type_ != ValueType::Block) return {};
    return std::shared_ptr<CodeBlock>(p_, static_cast<CodeBlock*>(p_.get()));
}

std::shared_ptr<Value> Value::refCell() const noexcept {
    if (type_ != ValueType::Ref) return {};
    return std::shared_ptr<Value>(p_, static_cast<Value*>(p_.get()));
}

bool Value::operator==(const Value& o) const noexcept {
    if (type_ != o.type_) return false;
    switch (type_) {
    case ValueType::Nil: return true;
    case ValueType::Logical: return u_.b == o.u_.b;
    // Only the doubles are compared, not width, decimals, isInt_ or low_.
    case ValueType::Number: return u_.n == o.u_.n;
    case ValueType::Text: return asText() == o.asText();
    case ValueType::Date: return u_.ts.day == o.u_.ts.day;
    case ValueType::Timestamp: return u_.ts.day == o.u_.ts.day && u_.ts.ms == o.u_.ts.ms;
    // Arrays, hashes, objects, blocks and cells are equal only when they share one data object;
    // two arrays with equal items differ.
    default: return p_ == o.p_;
    }
}

char Value::typeLetter() const noexcept {
    switch (type_) {
    case ValueType::Nil: return 'U';
    case ValueType::Logical: return 'L';
    case ValueType::Number: return 'N';
    case ValueType::Text: return 'C';
    case ValueType::Date: return 'D';
    case ValueType::Timestamp: return 'T';
    case ValueType::Array: return 'A';
    case ValueType::Hash: return 'H';
    case ValueType::Object: return 'O';
    case ValueType::Block: return 'B';
    // A cell reports the kind of what it holds, following chains of cells.
    case ValueType::Ref: return deref().typeLetter();
    }
    return 'U';
}

namespace {
bool sameTextNoCase(const std::string& a, const std::string& b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        // Only ASCII a-z are folded, the same set upperAscii8 folds, so keys equal here also hash
        // alike.
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}
}  // namespace

namespace {

// Eight bytes with ASCII a-z made upper case, all at once.
std::uint64_t upperAscii8(std::uint64_t w) noexcept {
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    const std::uint64_t low7 = w & (0x7F * ones);
    const std::uint64_t fromA = low7 + (0x80 - 'a') * ones;    // high bit: at least 'a'
    const std::uint64_t pastZ = low7 + (0x80 - 'z' - 1) * ones;  // high bit: past 'z'
    // For 'a' (0x61): fromA's byte is 0x80, pastZ's is 0x66 and w's high bit is clear, so lower
    // holds 0x80, and 0x80>>2 = 0x20 is subtracted, giving 'A'. Bytes from 0x80 up are excluded by
    // ~w, and low7 plus at most 0x1F never carries into the next byte.
    const std::uint64_t lower = fromA & ~pastZ & ~w & (0x80 * ones);
    return w - (lower >> 2);
}

// Chosen at start, so that keys from outside cannot be picked to fall on
// one place of the index (the order of the pairs never depends on it).
std::uint64_t hashSeed() noexcept {
    static const std::uint64_t seed = []() -> std::uint64_t {
        // random_device may throw where it has no source; then the clock is used. The lambda runs
        // once, on the first call.
        try {
            std::random_device rd;
            return (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
        } catch (...) {
            return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        }
    }();
    return seed;
}

std::uint64_t mix64(std::uint64_t x) noexcept {
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDULL;
    x ^= x >> 33;
    x *= 0xC4CEB9FE1A85EC53ULL;
    x ^= x >> 33;
    return x;
}

std::uint64_t textHash(const std::string& s, bool fold, std::uint64_t seed) noexcept {
    constexpr std::uint64_t k = 0x9E3779B97F4A7C15ULL;
    // The tail is zero-padded, so the length goes into the start: "a" and "a" followed by a zero
    // byte start from different values.
    std::uint64_t h = (s.size() ^ seed) * k;
    const char* p = s.data();
    std::size_t n = s.size();
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        if (fold) w = upperAscii8(w);
        h = (((h << 5) | (h >> 59)) ^ w) * k;
    }
    if (n) {
        std::uint64_t w = 0;
        std::memcpy(&w, p, n);
        if (fold) w = upperAscii8(w);
        h = (((h << 5) | (h >> 59)) ^ w) * k;
    }
    return h;
}

}  // namespace

std::uint32_t HashData::keyHash(const Value& key) const noexcept {
    const std::uint64_t seed = hashSeed();
    std::uint64_t x = 0;
    switch (key.type()) {
    case ValueType::Nil: break;
    case ValueType::Logical: x = key.asLogical(); break;
    case ValueType::Number: {
        double d = key.asNumber();
        // -0 == 0 is true, so -0 is stored as +0, whose bits differ from those of -0.
        if (d == 0) d = 0;  // 0 and -0 are one key
        std::memcpy(&x, &d, sizeof x);
        break;
    }
    // Folding when case does not matter gives "abc" and "ABC" one hash, as sameKey needs.
    case ValueType::Text: x = textHash(key.asText(), !caseMatch_, seed); break;
    case ValueType::Date: x = static_cast<std::uint32_t>(key.asDay()); break;
    case ValueType::Timestamp:
        x = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(key.asDay())) << 32) |
            static_cast<std::uint32_t>(key.asMillis());
        break;
    default: x = reinterpret_cast<std::uintptr_t>(key.identity()); break;
    }
    // The kind goes into the top bits, so Logical true and Date day 1, both x = 1, hash
    // differently.
    x = mix64(x ^ seed ^ (static_cast<std::uint64_t>(key.type()) << 59));
    const auto h = static_cast<std::uint32_t>(x ^ (x >> 32));
    // kHole marks removed slots in hashes_, so no live key may hash to it.
    return h == kHole ? 0 : h;
}

bool HashData::sameKey(const Value& stored, const Value& key) const noexcept {
    if (!caseMatch_ && key.isText()) return stored.isText() && sameTextNoCase(stored.asText(), key.asText());
    return stored == key;
}

long HashData::findSlot(const Value& key, std::uint32_t hash) const noexcept {
    if (index_.empty()) return -1;
    const std::size_t mask = index_.size() - 1;
    // index_.size() is a power of two, so & mask wraps the probe; a load of at most three quarters
    // leaves an empty entry to end the loop.
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const std::uint64_t e = index_[i];
        if (!e) return -1;
        if (static_cast<std::uint32_t>(e >> 32) == hash) {
            const std::uint32_t slot = static_cast<std::uint32_t>(e) - 1;
            if (sameKey(slots_[slot].first, key)) return static_cast<long>(slot);
        }
    }
}

void HashData::indexResize(std::size_t capacity) {
    // After the swap, index_ is the new empty table, and entries are reinserted by their stored
    // hashes without rehashing keys; used_ is unchanged.
    std::vector<std::uint64_t> old(capacity, 0);
    old.swap(index_);
    const std::size_t mask = capacity - 1;
    for (std::uint64_t e : old) {
        if (!e) continue;
        std::size_t i = static_cast<std::uint32_t>(e >> 32) & mask;
        while (index_[i]) i = (i + 1) & mask;
        index_[i] = e;
    }
}

void HashData::indexInsert(std::uint32_t hash, std::uint32_t slot) {
    // At most three quarters full, so that a probe stays short.
    if ((used_ + 1) * 4 > index_.size() * 3) indexResize(std::max<std::size_t>(16, index_.size() * 2));
    const std::size_t mask = index_.size() - 1;
    std::size_t i = hash & mask;
    while (index_[i]) i = (i + 1) & mask;
    index_[i] = (static_cast<std::uint64_t>(hash) << 32) | (static_cast<std::uint64_t>(slot) + 1);
    ++used_;
}

// Removal from a linear-probing table: later entries of the run move back
// into the gap, so that no lookup stops short of them.
void HashData::indexErase(std::uint32_t hash, std::uint32_t slot) noexcept {
    const std::size_t mask = index_.size() - 1;
    const std::uint64_t entry = (static_cast<std::uint64_t>(hash) << 32) | (static_cast<std::uint64_t>(slot) + 1);
    std::size_t i = hash & mask;
    while (index_[i] != entry) {
        // Keys left out by reindex as duplicates have no entry, so none is found.
        if (!index_[i]) return;  // a key hidden by an equal one
        i = (i + 1) & mask;
    }
    for (;;) {
        index_[i] = 0;
        std::size_t j = i;
        for (;;) {
            j = (j + 1) & mask;
            if (!index_[j]) {
                --used_;
                return;
            }
            const std::size_t home = static_cast<std::uint32_t>(index_[j] >> 32) & mask;
            // An entry stays if its home lies cyclically in (i, j]: with mask 15, i 14 and j 1,
            // home 15 stays and home 14 moves into i.
            const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
            if (!stays) break;
        }
        index_[i] = index_[j];
        i = j;
    }
}

void HashData::reindex(bool rehash) {
    if (rehash)
        for (std::size_t s = 0; s < slots_.size(); ++s) hashes_[s] = keyHash(slots_[s].first);
    std::size_t capacity = 16;
    while (capacity * 3 < slots_.size() * 4 + 4) capacity *= 2;
    index_.assign(capacity, 0);
    used_ = 0;
    shadowed_ = false;
    for (std::size_t s = 0; s < slots_.size(); ++s) {
        // After setCaseMatch(false), "A" and "a" can be equal; the later one stays in slots_
        // without an index entry.
        if (findSlot(slots_[s].first, hashes_[s]) >= 0) {
            shadowed_ = true;  // the first of the equal keys is the one found
            continue;
        }
        indexInsert(hashes_[s], static_cast<std::uint32_t>(s));
    }
}

void HashData::compact() {
    if (!holes_) return;
    std::size_t w = 0;
    for (std::size_t r = 0; r < slots_.size(); ++r) {
        if (hashes_[r] == kHole) continue;
        if (w != r) {
            slots_[w] = std::move(slots_[r]);
            hashes_[w] = hashes_[r];
        }
        ++w;
    }
    slots_.resize(w);
    hashes_.resize(w);
    holes_ = 0;
    // Slot numbers changed but hashes did not, so only the index is rebuilt.
    reindex(false);
}

void HashData::dropSlot(std::size_t slot) {
    indexErase(hashes_[slot], static_cast<std::uint32_t>(slot));
    // The pair is moved out and freed when the function returns, after the table is in order.
    Pair gone = std::move(slots_[slot]);
    slots_[slot] = Pair();
    hashes_[slot] = kHole;
    ++holes_;
    while (!slots_.empty() && hashes_.back() == kHole) {
        slots_.pop_back();
        hashes_.pop_back();
        --holes_;
    }
    // A key hidden by the removed one is found from now on; and holes never
    // outnumber pairs, so memory stays in step with the size.
    if (shadowed_ || holes_ > size()) compact();
}

void HashData::setCaseMatch(bool on) {
    if (on == caseMatch_) return;
    caseMatch_ = on;
    // Compacting comes first, since reindex(true) would overwrite the kHole marks with the hash of
    // an empty pair.
    compact();
    reindex(true);
}

Value* HashData::get(const Value& key) noexcept {
    const long s = findSlot(key, keyHash(key));
    return s < 0 ? nullptr : &slots_[static_cast<std::size_t>(s)].second;
}

void HashData::set(const Value& key, Value v) {
    const std::uint32_t h = keyHash(key);
    if (const long s = findSlot(key, h); s >= 0) {
        slots_[static_cast<std::size_t>(s)].second = std::move(v);
        return;
    }
    slots_.emplace_back(key, std::move(v));
    hashes_.push_back(h);
    indexInsert(h, static_cast<std::uint32_t>(slots_.size() - 1));
}

bool HashData::remove(const Value& key) {
    const long s = findSlot(key, keyHash(key));
    if (s < 0) return false;
    dropSlot(static_cast<std::size_t>(s));
    return true;
}

long HashData::position(const Value& key) {
    // Positions count the pairs in insertion order with no holes, so holes are closed first.
    compact();
    return findSlot(key, keyHash(key));
}

void HashData::removeAt(std::size_t pos) {
    compact();
    if (pos < slots_.size()) dropSlot(pos);
}

const std::vector<HashData::Pair>& HashData::pairs() {
    compact();
    return slots_;
}

Value& HashData::valueAt(std::size_t pos) {
    compact();
    return slots_.at(pos).second;
}

void HashData::assign(std::vector<Pair> pairs) {
    slots_ = std::move(pairs);
    // Hashes are zeroed and then computed by reindex(true); among duplicate keys in pairs, the
    // first is the one found.
    hashes_.assign(slots_.size(), 0);
    holes_ = 0;
    reindex(true);
}

void HashData::clear() { assign({}); }

void HashData::reserve(std::size_t count) {
    slots_.reserve(count);
    hashes_.reserve(count);
    // Only grows the index, never shrinks it: 20 pairs need 84 against capacity*3, so 16 becomes
    // 32.
    std::size_t capacity = std::max<std::size_t>(16, index_.size());
    while (capacity * 3 < count * 4 + 4) capacity *= 2;
    if (capacity > index_.size()) indexResize(capacity);
}

}  // namespace tallyra
