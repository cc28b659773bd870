#pragma once

// The language the program's texts are shown in. Japanese is the texts' own
// language; English comes from the translation carried as a resource. The
// choice is read from the settings store once at start, so a change shows at
// the next start.

#include <QLocale>
#include <QString>

class QCoreApplication;
class QSettings;

namespace tavrinel {

enum class UiLanguage { japanese, english };

// The setting's values: "ja" (the default), "en" and "system".
namespace language_setting {
inline const QString japanese = QStringLiteral("ja");
inline const QString english = QStringLiteral("en");
inline const QString system = QStringLiteral("system");
} // namespace language_setting

// What the setting means on this system: "system" is Japanese when the
// system's UI languages put Japanese first and English otherwise; an unknown
// value is Japanese, the default.
[[nodiscard]] UiLanguage ui_language_for(const QString &setting, const QLocale &system = QLocale::system());

// The program's settings store, the one the window reads and writes.
[[nodiscard]] QSettings program_settings_store();

// The language the saved setting asks for.
[[nodiscard]] UiLanguage saved_ui_language();

// Installs into app the translators of the language: for English the
// program's own translation, for Japanese Qt's own (the buttons of its
// message boxes, the file and colour dialogs). False when a translation
// could not be loaded.
bool install_translations(QCoreApplication &app, UiLanguage language);

} // namespace tavrinel
