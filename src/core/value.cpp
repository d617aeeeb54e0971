#include "core/value.h"

#include <cmath>
#include <stdexcept>

namespace tallyra {

namespace {

// Arrays and hashes whose holder is being freed: they are freed here one at a
// time instead of inside their holder's destructor.
thread_local std::vector<Value> gPorLiberar;
thread_local bool gLiberando = false;

void aplaza(Value& v) {
    if (v.isArray() || v.isHash()) gPorLiberar.push_back(std::move(v));
}

void liberaAplazados() {
    if (gLiberando) return;
    gLiberando = true;
    while (!gPorLiberar.empty()) {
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
    for (auto& [k, v] : items) {
        aplaza(k);
        aplaza(v);
    }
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
    return static_cast<std::int64_t>(u_.n);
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
    case ValueType::Number: return u_.n == o.u_.n;
    case ValueType::Text: return asText() == o.asText();
    case ValueType::Date: return u_.ts.day == o.u_.ts.day;
    case ValueType::Timestamp: return u_.ts.day == o.u_.ts.day && u_.ts.ms == o.u_.ts.ms;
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
    case ValueType::Ref: return deref().typeLetter();
    }
    return 'U';
}

namespace {
bool sameTextNoCase(const std::string& a, const std::string& b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}
}  // namespace

long HashData::find(const Value& key) const noexcept {
    if (!caseMatch && key.isText()) {
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].first.isText() && sameTextNoCase(items[i].first.asText(), key.asText())) return static_cast<long>(i);
        return -1;
    }
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].first == key) return static_cast<long>(i);
    return -1;
}

Value* HashData::get(const Value& key) noexcept {
    long i = find(key);
    return i < 0 ? nullptr : &items[static_cast<std::size_t>(i)].second;
}

void HashData::set(const Value& key, Value v) {
    if (Value* cur = get(key)) {
        *cur = std::move(v);
        return;
    }
    items.emplace_back(key, std::move(v));
}

bool HashData::remove(const Value& key) {
    long i = find(key);
    if (i < 0) return false;
    items.erase(items.begin() + i);
    return true;
}

}  // namespace tallyra
