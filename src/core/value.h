// The one value type of the program: database rows, data sets, reports and
// the xBase engine all pass Value. Scalars live inline (a copy is a few words);
// text is an immutable shared buffer of Windows-1252 bytes; arrays, hashes,
// objects, code blocks and by-reference cells are shared references, so two
// holders of one array see the same elements.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tallyra {

class Value;

// Kinds of value. The order is used nowhere; keep it stable for readability of dumps.
enum class ValueType : std::uint8_t {
    Nil,
    Logical,
    Number,
    Text,
    Date,
    Timestamp,
    Array,
    Hash,
    Object,
    Block,
    Ref,
};

// An array's elements; held by shared reference.
struct ArrayData {
    std::vector<Value> items;
    // Frees nested arrays and hashes one level at a time, so that a value
    // nested very deep does not exhaust the stack when it goes.
    ~ArrayData();
};

// A hash keeps its pairs in insertion order (core/hashdata.h).
class HashData;

// Objects and code blocks are defined by the layers above (the engine, the host
// binding); core only holds them.
class Object {
public:
    virtual ~Object() = default;
    virtual std::string className() const = 0;
};

class CodeBlock {
public:
    virtual ~CodeBlock() = default;
    virtual Value eval(const std::vector<Value>& args) = 0;
    // The same without building a vector; engines override it for speed
    // (a sort calls its block a million times).
    virtual Value call(const Value* args, std::size_t count);
};

// The empty date's day number: Julian day 0.
inline constexpr std::int32_t kEmptyDay = -2415019;

class Value {
public:
    Value() noexcept : type_(ValueType::Nil) { u_.n = 0; }
    Value(const Value&) = default;
    Value& operator=(const Value&) = default;
    // A moved-from value is NIL (never a text or array without its buffer).
    Value(Value&& o) noexcept
        : type_(o.type_),
          isInt_(o.isInt_),
          decimals_(o.decimals_),
          width_(o.width_),
          low_(o.low_),
          u_(o.u_),
          p_(std::move(o.p_)) {
        o.type_ = ValueType::Nil;
    }
    Value& operator=(Value&& o) noexcept {
        if (this != &o) {
            type_ = o.type_;
            isInt_ = o.isInt_;
            decimals_ = o.decimals_;
            width_ = o.width_;
            low_ = o.low_;
            u_ = o.u_;
            p_ = std::move(o.p_);
            o.type_ = ValueType::Nil;
        }
        return *this;
    }

    // Constructors by kind ------------------------------------------------
    static Value logical(bool b) noexcept {
        Value v;
        v.type_ = ValueType::Logical;
        v.u_.b = b;
        return v;
    }
    // A number as computed: decimals < 0 means "as the settings say".
    static Value number(double n, int width = 0, int decimals = -1) noexcept {
        Value v;
        v.type_ = ValueType::Number;
        v.u_.n = n;
        v.setNumberFormat(width, decimals);
        return v;
    }
    // A number known to be whole (its Str has no decimals). Past 2^53 the
    // double loses low bits; asInteger still answers every bit of `n`.
    static Value integer(std::int64_t n, int width = 0) noexcept {
        Value v;
        v.type_ = ValueType::Number;
        v.isInt_ = true;
        v.setNumberFormat(width, 0);
        v.setExactInteger(n);
        return v;
    }
    // A whole number already held as a double (|n| < 2^53): as integer(), without
    // the round trip through an integer type.
    static Value integral(double n, int width = 0) noexcept {
        Value v;
        v.type_ = ValueType::Number;
        v.u_.n = n;
        v.isInt_ = true;
        v.setNumberFormat(width, 0);
        return v;
    }
    static Value text(std::string s);
    static Value text(std::string_view s) { return text(std::string(s)); }
    static Value text(const char* s) { return text(std::string(s)); }
    static Value date(std::int32_t dayNumber) noexcept;
    static Value emptyDate() noexcept { return date(kEmptyDay); }
    static Value timestamp(std::int32_t dayNumber, std::int32_t millis) noexcept;
    static Value array(std::vector<Value> items = {});
    static Value array(std::shared_ptr<ArrayData> data);
    static Value hash();
    static Value object(std::shared_ptr<Object> o);
    static Value block(std::shared_ptr<CodeBlock> b);
    // A by-reference cell: assigning through it changes every holder.
    static Value ref(std::shared_ptr<Value> cell);

    // Type tests ------------------------------------------------------------
    ValueType type() const noexcept { return type_; }
    bool isNil() const noexcept { return type_ == ValueType::Nil; }
    bool isLogical() const noexcept { return type_ == ValueType::Logical; }
    bool isNumber() const noexcept { return type_ == ValueType::Number; }
    bool isText() const noexcept { return type_ == ValueType::Text; }
    bool isDate() const noexcept { return type_ == ValueType::Date; }
    bool isTimestamp() const noexcept { return type_ == ValueType::Timestamp; }
    bool isArray() const noexcept { return type_ == ValueType::Array; }
    bool isHash() const noexcept { return type_ == ValueType::Hash; }
    bool isObject() const noexcept { return type_ == ValueType::Object; }
    bool isBlock() const noexcept { return type_ == ValueType::Block; }
    bool isRef() const noexcept { return type_ == ValueType::Ref; }

    // Accessors: they answer a neutral value on the wrong kind, never throw.
    bool asLogical() const noexcept { return type_ == ValueType::Logical && u_.b; }
    double asNumber() const noexcept { return type_ == ValueType::Number ? u_.n : 0.0; }
    // The number cut toward zero; a whole number made by integer() exactly.
    std::int64_t asInteger() const noexcept;
    bool isInteger() const noexcept { return type_ == ValueType::Number && isInt_; }
    int width() const noexcept { return width_; }
    int decimals() const noexcept { return decimals_; }
    const std::string& asText() const noexcept;
    std::int32_t asDay() const noexcept;  // dates and timestamps; else the empty day
    std::int32_t asMillis() const noexcept { return type_ == ValueType::Timestamp ? u_.ts.ms : 0; }
    bool isEmptyDate() const noexcept { return type_ == ValueType::Date && u_.ts.day == kEmptyDay; }

    ArrayData* arrayData() const noexcept;
    std::shared_ptr<ArrayData> arrayShared() const noexcept;
    std::vector<Value>& items() const;  // only on arrays
    HashData* hashData() const noexcept;
    Object* asObject() const noexcept;
    std::shared_ptr<Object> objectShared() const noexcept;
    CodeBlock* asBlock() const noexcept;
    std::shared_ptr<CodeBlock> blockShared() const noexcept;
    std::shared_ptr<Value> refCell() const noexcept;
    // The shared data of a text, array, hash, object, block or cell (null
    // for the other kinds): what == compares all but texts by.
    const void* identity() const noexcept { return p_.get(); }
    // Follows a by-reference cell to the value it holds.
    const Value& deref() const noexcept {
        const Value* v = this;
        while (v->type_ == ValueType::Ref) v = static_cast<const Value*>(v->p_.get());
        return *v;
    }

    // Makes this value a number in place: what assigning Value::number() would
    // do, without building and moving a whole value (loops add up numbers).
    void setNumber(double n, bool integer, int decimals = -1) noexcept {
        if (p_) p_.reset();
        type_ = ValueType::Number;
        u_.n = n;
        isInt_ = integer;
        low_ = 0;
        width_ = 0;
        decimals_ = static_cast<std::int8_t>(integer ? 0 : decimals);
    }

    // A number value becomes the whole number n (|n| < 2^53) in place: the
    // cheapest update of a loop counter. Only for values that are numbers.
    void setIntegral(double n) noexcept {
        u_.n = n;
        isInt_ = true;
        low_ = 0;
        width_ = 0;
        decimals_ = 0;
    }

    // Appends to a text. The buffer is changed in place only when this value
    // is its sole holder (so building a long text is linear); otherwise a new
    // buffer is made and other holders keep seeing the old text.
    void appendText(std::string_view more);

    // Number display metadata used by Str and Transform.
    void setNumberFormat(int width, int decimals) noexcept {
        width_ = static_cast<std::int16_t>(width);
        decimals_ = static_cast<std::int8_t>(decimals);
    }

    // Same kind and same content; arrays, hashes, objects and blocks by identity.
    // Numbers compare by value only (2 == 2.0). Texts compare byte for byte.
    bool operator==(const Value& o) const noexcept;
    bool operator!=(const Value& o) const noexcept { return !(*this == o); }

    // One letter per kind, as the xBase ValType answers it.
    char typeLetter() const noexcept;

private:
    void setExactInteger(std::int64_t n) noexcept;

    ValueType type_;
    bool isInt_ = false;
    std::int8_t decimals_ = -1;
    std::int16_t width_ = 0;
    // A whole number past 2^53: what its double lacks (|low_| < 2^11, the
    // double's spacing below 2^63), so that it keeps all 64 bits.
    std::int16_t low_ = 0;
    union {
        bool b;
        double n;
        struct {
            std::int32_t day;
            std::int32_t ms;
        } ts;
    } u_;
    std::shared_ptr<void> p_;  // text, array, hash, object, block or ref cell
};

}  // namespace tallyra
