/*
 * Builds, copies, converts and compares a variant whose kind tag decides which field counts.
 * Fields of the other kinds may hold leftovers, so the code looks at the tag first, or at the map
 * pointer, which is set exactly when the tag says map. A conversion that has nothing to give
 * answers a default instead of failing.
 */
#include "hostkit/base/Value.h"

#include <cctype>
#include <climits>

namespace hostkit {

Value::Value() = default;
Value::Value(bool b) : type_(Type::Bool), bool_(b) {}
Value::Value(int i) : type_(Type::Int), int_(i) {}
// A null pointer becomes empty text, not none. This overload also keeps string literals from
// turning into bool, which C++ would prefer over building a std::string.
Value::Value(const char* text) : type_(Type::Text), text_(text ? text : "") {}
Value::Value(std::string text) : type_(Type::Text), text_(std::move(text)) {}
Value::Value(ValueMap map) : type_(Type::Map), map_(std::make_unique<ValueMap>(std::move(map))) {}

Value::Value(const Value& other)
    : type_(other.type_), bool_(other.bool_), int_(other.int_), text_(other.text_),
      map_(other.map_ ? std::make_unique<ValueMap>(*other.map_) : nullptr) {}

// A moved-from value is none, so its kind and its map always agree.
Value::Value(Value&& other) noexcept
    : type_(other.type_), bool_(other.bool_), int_(other.int_), text_(std::move(other.text_)),
      map_(std::move(other.map_)) {
    other.type_ = Type::None;
}

Value& Value::operator=(const Value& other) {
    if (this != &other) {
        // The copy is complete before the old content goes, so assigning a value found inside this
        // value's own map works, and a failed allocation leaves this value unchanged.
        Value copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept {
    if (this != &other) {
        type_ = other.type_;
        bool_ = other.bool_;
        int_ = other.int_;
        text_ = std::move(other.text_);
        map_ = std::move(other.map_);
        other.type_ = Type::None;
    }
    return *this;
}
Value::~Value() = default;

bool Value::asBool() const {
    switch (type_) {
    case Type::Bool:
        return bool_;
    case Type::Int:
        return int_ != 0;
    case Type::Text: {
        if (text_.empty() || text_ == "0")
            return false;
        std::string lower;
        for (char c : text_)
            lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return lower != "false";
    }
    default:
        return false;
    }
}

int Value::asInt() const {
    switch (type_) {
    case Type::Bool:
        return bool_ ? 1 : 0;
    case Type::Int:
        return int_;
    case Type::Text: {
        size_t i = 0;
        while (i < text_.size() && std::isspace(static_cast<unsigned char>(text_[i])))
            ++i;
        bool negative = false;
        if (i < text_.size() && (text_[i] == '-' || text_[i] == '+'))
            negative = text_[i++] == '-';
        long long n = 0;
        for (; i < text_.size() && std::isdigit(static_cast<unsigned char>(text_[i])); ++i) {
            // Digits stop counting once n passes 2147483648, which keeps n far inside long long
            // yet still out of int range: "99999999999" stops at 9999999999 and is clamped to
            // INT_MAX below.
            if (n <= static_cast<long long>(INT_MAX) + 1)
                n = n * 10 + (text_[i] - '0');
        }
        if (negative)
            n = -n;
        if (n > INT_MAX)
            return INT_MAX;
        if (n < INT_MIN)
            return INT_MIN;
        return static_cast<int>(n);
    }
    default:
        return 0;
    }
}

std::string Value::asString() const {
    switch (type_) {
    case Type::Bool:
        return bool_ ? "true" : "false";
    case Type::Int:
        return std::to_string(int_);
    case Type::Text:
        return text_;
    default:
        return "";
    }
}

const ValueMap& Value::asValueMap() const {
    static const ValueMap empty;
    return map_ ? *map_ : empty;
}

ValueMap& Value::mutableMap() {
    // Any bool, int or text held until now is discarded, and afterwards map_ is set, so the
    // dereference below is valid.
    if (type_ != Type::Map) {
        *this = Value(ValueMap{});
    }
    return *map_;
}

Value Value::at(const std::string& key) const {
    if (!map_)
        return Value();
    auto it = map_->find(key);
    // The result is a deep copy, so changing it does not reach this map; mutableMap() is the way
    // to edit in place.
    return it == map_->end() ? Value() : it->second;
}

bool Value::operator==(const Value& other) const {
    // Kinds are not converted here: int 1 and text "1" differ, although asInt() gives 1 for both.
    if (type_ != other.type_)
        return false;
    switch (type_) {
    case Type::None:
        return true;
    case Type::Bool:
        return bool_ == other.bool_;
    case Type::Int:
        return int_ == other.int_;
    case Type::Text:
        return text_ == other.text_;
    case Type::Map:
        return asValueMap() == other.asValueMap();
    }
    return false;
}

} // namespace hostkit
