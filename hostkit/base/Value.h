#pragma once
// A variant value: none, bool, int, text or a map of text to values. Copies are deep.
//
// Conversions (what each as* answers for each kind):
//   kind    asBool                      asInt                         asString
//   none    false                       0                             ""
//   bool    itself                      1 / 0                         "true" / "false"
//   int     != 0                        itself                        decimal ("-12")
//   text    not "", "0" or "false"      leading decimal number, 0     itself
//           (any case)                  when none; clamped to int
//   map     false                       0                             ""
// asValueMap() of a non-map is the empty map; at(key) of a missing key or a non-map is none.

#include <map>
#include <memory>
#include <string>

namespace hostkit {

class Value;
using ValueMap = std::map<std::string, Value>;

class Value {
public:
    enum class Type { None, Bool, Int, Text, Map };

    Value();
    Value(bool b);
    Value(int i);
    Value(const char* text);
    Value(std::string text);
    Value(ValueMap map);
    Value(const Value& other);
    Value(Value&& other) noexcept;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value();

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::None; }

    bool asBool() const;
    int asInt() const;
    std::string asString() const;
    const ValueMap& asValueMap() const;
    // The map, made one first when the value is not a map.
    ValueMap& mutableMap();
    Value at(const std::string& key) const;

    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

private:
    Type type_ = Type::None;
    bool bool_ = false;
    int int_ = 0;
    std::string text_;
    std::unique_ptr<ValueMap> map_;
};

} // namespace hostkit
