/*
 * Implements the shared array and string helpers on the core Value type. Each entry dereferences
 * its Values, and itemsOf treats anything that is not an array as having no elements. A wrong
 * argument therefore yields an empty array, an empty hash, an empty text or the fallback instead
 * of failing. Positions are 1-based throughout, and ATCOUNT and ATNEXT count overlapping matches
 * the same way.
 */
#include "shell/smallfuncs.h"

#include <algorithm>

#include "core/hashdata.h"
#include "shell/typedtext.h"

namespace tallyra {

namespace {

// Null when the dereferenced value is not an array; callers treat that as no elements.
const std::vector<Value>* itemsOf(const Value& v) {
    const Value& x = v.deref();
    return x.isArray() ? &x.items() : nullptr;
}

// The 1-based element of an array, or nil.
Value element(const Value& array, long index) {
    const std::vector<Value>* items = itemsOf(array);
    // Index 0, negatives and anything past the size all give nil.
    if (!items || index < 1 || index > static_cast<long>(items->size())) return Value();
    return (*items)[static_cast<std::size_t>(index - 1)];
}

}  // namespace

Value ARRAYCOL(const Value& rows, int column) {
    std::vector<Value> out;
    if (const std::vector<Value>* items = itemsOf(rows)) {
        out.reserve(items->size());
        // Each row goes through element, so a row that is not an array or is too short gives nil
        // and the result keeps one entry per row.
        for (const Value& row : *items) out.push_back(element(row, column));
    }
    return Value::array(std::move(out));
}

Value ARRAY2HASH(const Value& values, const Value& keys) {
    Value hash = Value::hash();
    if (const std::vector<Value>* k = itemsOf(keys)) {
        // Key i (0-based) pairs with value i+1 (1-based): keys {"a","b","c"} with values {1,2}
        // give a->1, b->2, c->nil; keys are dereferenced first.
        for (std::size_t i = 0; i < k->size(); ++i)
            hash.hashData()->set((*k)[i].deref(), element(values, static_cast<long>(i) + 1));
    }
    return hash;
}

Value AVALUE(const Value& array, const Value& indexOrKey, const Value& fallback) {
    const Value& key = indexOrKey.deref();
    const std::vector<Value>* items = itemsOf(array);
    if (!items) return fallback;
    // Numeric keys are 1-based positions; text keys match as prefixes, so "ab" finds "abc".
    if (key.isNumber()) {
        long index = static_cast<long>(key.asInteger());
        if (index < 1 || index > static_cast<long>(items->size())) return fallback;
        return (*items)[static_cast<std::size_t>(index - 1)];
    }
    if (key.isText()) {
        for (const Value& item : *items) {
            const Value& v = item.deref();
            // The element is returned as stored, not its dereferenced value.
            if (v.isText() && v.asText().starts_with(key.asText())) return item;
        }
    }
    return fallback;
}

Value ATCOUNT(std::string_view find, std::string_view text, std::optional<int> limit) {
    // A limit of zero or less counts as reached at once, so the answer is true before any search.
    if (limit && *limit <= 0) return Value::logical(true);
    int count = 0;
    // An empty search text finds nothing: the count 0, or false under a positive limit.
    if (!find.empty()) {
        // Restarting at pos + 1 counts overlapping matches: "aa" in "aaaa" is found at offsets 0,
        // 1 and 2, three times.
        for (std::size_t pos = text.find(find); pos != std::string_view::npos; pos = text.find(find, pos + 1)) {
            ++count;
            if (limit && count >= *limit) return Value::logical(true);
        }
    }
    // A limit that was never reached answers false rather than the count.
    if (limit) return Value::logical(false);
    return Value::integer(count);
}

int ATNEXT(std::string_view find, std::string_view text, int occurrence) {
    if (find.empty() || occurrence < 1) return 0;
    int count = 0;
    for (std::size_t pos = text.find(find); pos != std::string_view::npos; pos = text.find(find, pos + 1))
        if (++count == occurrence) return static_cast<int>(pos) + 1;
    return 0;
}

std::string JOIN(const Value& texts, std::string_view separator) {
    std::string out;
    if (const std::vector<Value>* items = itemsOf(texts)) {
        for (const Value& item : *items) {
            // The separator follows every element, the last included: {"a","b"} with "," gives
            // "a,b,".
            out += valueText(item);
            out += separator;
        }
    }
    return out;
}

Value TONUMBER(const Value& value) {
    const Value& v = value.deref();
    switch (v.type()) {
    // Text goes through numberFromText, so "12abc" gives 12 and "abc" gives 0.
    case ValueType::Text: return numberFromText(v.asText());
    case ValueType::Logical: return Value::integer(v.asLogical() ? 1 : 0);
    case ValueType::Number: return v;
    default: return Value::integer(0);
    }
}

std::string SMARTPICT(int length, int decimals, std::string_view flags) {
    std::string tail;
    int count = 0;
    if (decimals > 0) {
        // Decimals of zero or less leave no point and no tail.
        tail = "." + std::string(static_cast<std::size_t>(decimals), '9');
        count = decimals + 1;
    }
    // Built right to left: a comma after every third digit; one left in front
    // by the last group turns into a digit.
    std::string digits;
    // Tracing SMARTPICT(10, 2): the tail ".99" counts 3, so seven 9s are added with commas after
    // the third and sixth, giving "999,999,9", which reverses to "9,999,999".
    for (int n = 1; count < length; ++n, ++count) {
        digits += '9';
        if (n % 3 == 0) digits += ',';
    }
    std::reverse(digits.begin(), digits.end());
    // For example SMARTPICT(6): "999,999," reverses to ",999,999", and its leading comma becomes a
    // 9, giving "9999,999".
    if (!digits.empty() && digits.front() == ',') digits.front() = '9';
    std::string picture = digits + tail;
    // Flags become a leading "@flags " prefix; empty flags leave the bare picture.
    if (!flags.empty()) picture = "@" + std::string(flags) + " " + picture;
    return picture;
}

}  // namespace tallyra
