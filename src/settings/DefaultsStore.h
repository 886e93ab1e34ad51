#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ferno {

// One stored preference value: boolean, integer, double or string.
using DefaultsValue = std::variant<bool, std::int64_t, double, std::string>;

// The user-defaults store: a persistent application domain of key/value pairs
// in front of an in-memory registration domain that answers for keys the
// application domain does not hold. Main thread only.
//
// The typed reads coerce like a user-defaults store does, so a value of the
// wrong type still gives an answer (a number read as a string gives its text,
// a string read as an integer gives its leading number, and so on); callers
// that must tell a real boolean from a look-alike use object().
class DefaultsStore {
public:
    virtual ~DefaultsStore() = default;

    // Adds to (or replaces in) the registration domain; nothing is persisted.
    void registerDefaults(const std::map<std::string, DefaultsValue>& defaults);
    std::optional<DefaultsValue> registeredDefault(std::string_view key) const;

    // Application domain first, then the registration domain.
    std::optional<DefaultsValue> object(std::string_view key) const;
    // A string value, or the text of a number; nothing for other values.
    std::optional<std::string> string(std::string_view key) const;
    // false when absent; numbers are true when non-zero; strings are true when
    // they start (after white space, signs and zeros) with Y, y, T, t or 1-9.
    bool boolean(std::string_view key) const;
    // 0 when absent; doubles truncate toward zero (saturating); strings give
    // their leading decimal integer or 0.
    std::int64_t integer(std::string_view key) const;
    // 0 when absent; strings give their leading decimal number or 0.
    double real(std::string_view key) const;

    // Writes to the application domain at once (a persistent store may put
    // the file write off; see flush()).
    void set(std::string_view key, bool value) { store(std::string(key), DefaultsValue(value)); }
    void set(std::string_view key, std::int64_t value) { store(std::string(key), DefaultsValue(value)); }
    void set(std::string_view key, int value) { set(key, static_cast<std::int64_t>(value)); }
    void set(std::string_view key, double value) { store(std::string(key), DefaultsValue(value)); }
    void set(std::string_view key, std::string value) { store(std::string(key), DefaultsValue(std::move(value))); }
    void set(std::string_view key, const char* value) { set(key, std::string(value)); }
    void setObject(std::string_view key, const DefaultsValue& value) { store(std::string(key), value); }

    // Writes changes a persistent store still holds back (at quit). A store
    // that writes at once has nothing to do.
    virtual void flush() { }

    // The application domain only.
    virtual std::optional<DefaultsValue> persistedValue(std::string_view key) const = 0;
    virtual void remove(std::string_view key) = 0;
    virtual std::vector<std::string> keys() const = 0;

protected:
    virtual void store(const std::string& key, const DefaultsValue& value) = 0;

private:
    std::map<std::string, DefaultsValue, std::less<>> registered_;
};

// Text coercions shared by the stores (locale-free).
namespace defaults {
std::string numberText(std::int64_t value);
std::string numberText(double value);
// The leading decimal integer of a text (after spaces/tabs/newlines), if any.
std::optional<std::int64_t> leadingInteger(std::string_view text);
// The leading decimal floating-point number of a text (after white space), if any.
std::optional<double> leadingReal(std::string_view text);
} // namespace defaults

} // namespace ferno
