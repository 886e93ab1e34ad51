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

QString valueText(const DefaultsValue& value)
{
    if (const auto* b = std::get_if<bool>(&value)) return *b ? QStringLiteral("true") : QStringLiteral("false");
    if (const auto* i = std::get_if<std::int64_t>(&value)) return QString::fromStdString(defaults::numberText(*i));
    if (const auto* d = std::get_if<double>(&value)) return QString::fromStdString(defaults::numberText(*d));
    return QString::fromStdString(std::get<std::string>(value));
}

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

QSettingsDefaultsStore::QSettingsDefaultsStore()
    : QSettingsDefaultsStore(defaultFile())
{
}

QSettingsDefaultsStore::QSettingsDefaultsStore(const std::filesystem::path& iniFile)
    : file_(iniFile)
{
    std::error_code ignored;
    std::filesystem::create_directories(file_.parent_path(), ignored);
    settings_ = std::make_unique<QSettings>(QString::fromStdString(file_.string()), QSettings::IniFormat);
}

QSettingsDefaultsStore::~QSettingsDefaultsStore() = default;

std::filesystem::path QSettingsDefaultsStore::defaultFile()
{
    return folders::config() / "Ferno.ini";
}

std::optional<DefaultsValue> QSettingsDefaultsStore::persistedValue(std::string_view key) const
{
    const QVariant raw = settings_->value(qKey(key));
    if (!raw.isValid()) return std::nullopt;
    // A hand-written unquoted list comes back split at its commas.
    const std::string text = raw.typeId() == QMetaType::QStringList ? raw.toStringList().join(u',').toStdString()
                                                                    : raw.toString().toStdString();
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
    settings_->remove(qKey(key));
    settings_->sync();
}

std::vector<std::string> QSettingsDefaultsStore::keys() const
{
    std::vector<std::string> result;
    for (const QString& key : settings_->allKeys()) result.push_back(key.toStdString());
    return result;
}

void QSettingsDefaultsStore::store(const std::string& key, const DefaultsValue& value)
{
    const QString name = qKey(key);
    const QString text = valueText(value);
    // Rewriting the file for a value it already holds would only cost time
    // (a load writes every key back).
    const QVariant current = settings_->value(name);
    if (current.isValid() && current.typeId() == QMetaType::QString && current.toString() == text) return;
    settings_->setValue(name, text);
    settings_->sync();
}

} // namespace ferno
