#include "app/settings_store.h"

namespace tavrinel {

int read_int_setting(const QSettings &settings, const QString &key, int default_value)
{
    const QVariant value = settings.value(key);
    if (!value.isValid())
        return default_value;
    bool ok = false;
    const int number = value.toString().trimmed().toInt(&ok);
    return ok ? number : default_value;
}

bool read_bool_setting(const QSettings &settings, const QString &key, bool default_value)
{
    const QVariant value = settings.value(key);
    if (!value.isValid())
        return default_value;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed().toLower();
    if (text == u"true" || text == u"1")
        return true;
    if (text == u"false" || text == u"0")
        return false;
    return default_value;
}

QString read_text_setting(const QSettings &settings, const QString &key, const QString &default_value)
{
    const QVariant value = settings.value(key);
    if (!value.isValid())
        return default_value;
    return value.toString();
}

} // namespace tavrinel
