/*
 * Keeps settings as text in memory and carries changes to an INI file. The constructor loads the
 * whole file; reads are then answered from memory. A change updates the values, is noted in a
 * second map and asks the coalescing writer for a write, which later calls back to put just the
 * noted keys into the file. Types are lost in the text and are recovered on reading from the
 * registered defaults.
 */
#include "platform/qt/QSettingsDefaultsStore.h"

#include "platform/Folders.h"

#include <QSettings>
#include <QStringList>

#include <charconv>
#include <system_error>

namespace ferno {

namespace {

QString qKey(std::string_view key)
{
    return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

// Booleans become exactly the two words persistedValue accepts, so a stored value reads back as a
// boolean when its registered default is one.
QString valueText(const DefaultsValue& value)
{
    if (const auto* b = std::get_if<bool>(&value)) return *b ? QStringLiteral("true") : QStringLiteral("false");
    if (const auto* i = std::get_if<std::int64_t>(&value)) return QString::fromStdString(defaults::numberText(*i));
    if (const auto* d = std::get_if<double>(&value)) return QString::fromStdString(defaults::numberText(*d));
    return QString::fromStdString(std::get<std::string>(value));
}

// The number must fill the whole text: "12" gives 12, while "12px" and the empty text give
// nothing, as does a value too large for 64 bits.
std::optional<std::int64_t> wholeInteger(const std::string& text)
{
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, value);
    if (r.ec != std::errc() || r.ptr != end) return std::nullopt;
    return value;
}

std::optional<double> wholeReal(const std::string& text)
{
    double value = 0;
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, value);
    if (r.ec != std::errc() || r.ptr != end) return std::nullopt;
    return value;
}

} // namespace

QSettingsDefaultsStore::QSettingsDefaultsStore(Scheduler* scheduler)
    : QSettingsDefaultsStore(defaultFile(), scheduler)
{
}

QSettingsDefaultsStore::QSettingsDefaultsStore(const std::filesystem::path& iniFile, Scheduler* scheduler)
    : file_(iniFile)
    , writer_(scheduler, writeInterval, [this] { writeChanges(); })
{
    std::error_code ignored;
    // An error here is not reported; the values can still be kept in memory.
    std::filesystem::create_directories(file_.parent_path(), ignored);
    const QSettings file(QString::fromStdString(file_.string()), QSettings::IniFormat);
    for (const QString& key : file.allKeys()) {
        const QVariant raw = file.value(key);
        // A hand-written unquoted list comes back split at its commas.
        values_[key.toStdString()] = raw.typeId() == QMetaType::QStringList
            ? raw.toStringList().join(u',').toStdString()
            : raw.toString().toStdString();
    }
}

QSettingsDefaultsStore::~QSettingsDefaultsStore()
{
    // Done in the destructor's body, while the maps that writeChanges uses still exist.
    flush();
}

std::filesystem::path QSettingsDefaultsStore::defaultFile()
{
    return folders::config() / "Ferno.ini";
}

std::optional<DefaultsValue> QSettingsDefaultsStore::persistedValue(std::string_view key) const
{
    const auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    const std::string& text = found->second;
    // The registered default picks the type: "5" reads as 5.0 for a real key and as a string for a
    // key without a default. Text that does not fit, such as "5.5" for an integer key, falls
    // through to the string at the end.
    const auto registered = registeredDefault(key);
    if (registered) {
        if (std::holds_alternative<bool>(*registered)) {
            if (text == "true") return DefaultsValue(true);
            if (text == "false") return DefaultsValue(false);
        } else if (std::holds_alternative<std::int64_t>(*registered)) {
            if (auto i = wholeInteger(text)) return DefaultsValue(*i);
        } else if (std::holds_alternative<double>(*registered)) {
            if (auto d = wholeReal(text)) return DefaultsValue(*d);
        }
    }
    return DefaultsValue(text);
}

void QSettingsDefaultsStore::remove(std::string_view key)
{
    const auto found = values_.find(key);
    if (found == values_.end()) return;
    values_.erase(found);
    // An empty entry records the removal, since the key is gone from values_ and the writer could
    // not find it there.
    changed_[std::string(key)] = std::nullopt;
    writer_.request();
}

std::vector<std::string> QSettingsDefaultsStore::keys() const
{
    std::vector<std::string> result;
    for (const auto& [key, text] : values_) result.push_back(key);
    return result;
}

void QSettingsDefaultsStore::store(const std::string& key, const DefaultsValue& value)
{
    std::string text = valueText(value).toStdString();
    // Rewriting the file for a value it already holds would only cost time
    // (a load writes every key back).
    const auto found = values_.find(key);
    if (found != values_.end() && found->second == text) return;
    values_[key] = text;
    // A later change to the same key replaces this entry, so only the newest text is written.
    changed_[key] = std::move(text);
    writer_.request();
}

void QSettingsDefaultsStore::flush()
{
    writer_.flush();
}

void QSettingsDefaultsStore::setScheduler(Scheduler* scheduler)
{
    writer_.setScheduler(scheduler);
}

void QSettingsDefaultsStore::writeChanges()
{
    if (changed_.empty()) return;
    // A short-lived QSettings: a long-lived one would also write on its own
    // from the event loop after every change. Only the changed keys are set,
    // so keys another copy of the program wrote meanwhile stay.
    QSettings file(QString::fromStdString(file_.string()), QSettings::IniFormat);
    for (const auto& [key, text] : changed_) {
        if (text)
            file.setValue(qKey(key), QString::fromStdString(*text));
        else
            file.remove(qKey(key));
    }
    // Forces the write now, so that the status read next tells whether it succeeded.
    file.sync();
    // A failed write keeps the changes for the next one.
    if (file.status() == QSettings::NoError) changed_.clear();
}

} // namespace ferno
