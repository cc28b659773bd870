/*
 * Turns the saved setting into one of two languages and loads the translator for it. The store is
 * opened by explicit names, so it can be read without any application object.
 */
#include "app/display_language.h"

#include "app/settings_store.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QSettings>
#include <QTranslator>

namespace tavrinel {

UiLanguage ui_language_for(const QString &setting, const QLocale &system)
{
    if (setting == language_setting::english)
        return UiLanguage::english;
    if (setting == language_setting::system) {
        // Only the first entry counts: "ja-JP, en-US" gives Japanese, "en-US, ja-JP" English, and
        // an empty list English too.
        const QStringList preferred = system.uiLanguages();
        const bool japanese_first = !preferred.isEmpty()
            && QLocale(preferred.first()).language() == QLocale::Japanese;
        return japanese_first ? UiLanguage::japanese : UiLanguage::english;
    }
    return UiLanguage::japanese;
}

QSettings program_settings_store()
{
    return QSettings(QStringLiteral("Quenby4417"), QStringLiteral("Tavrinel"));
}

UiLanguage saved_ui_language()
{
    const QSettings store = program_settings_store();
    // Read before the application exists: the language alone, none of the
    // settings that need it (the keys ask the platform for its own).
    return ui_language_for(read_text_setting(store, settings_keys::language, Settings{}.language));
}

bool install_translations(QCoreApplication &app, UiLanguage language)
{
    // The application owns the translator, which must outlive this call because Qt keeps only a
    // pointer to it.
    auto *translator = new QTranslator(&app);
    const bool loaded = language == UiLanguage::english
        ? translator->load(QStringLiteral("tavrinel_en"), QStringLiteral(":/i18n"))
        : translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (!loaded) {
        // Otherwise an unused translator would stay with app until it ends.
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace tavrinel
