/*
 * Prepares a file path for reading in two independent ways. One looks for an existing entry that
 * equals the path after Unicode normalisation, mending the parent folders by recursion before the
 * last name. The other makes the path absolute and clean, with a prefix for long drive paths under
 * the Windows rules. Neither reports an error: a path that cannot be improved comes back as given
 * or nearly so.
 */
#include "waveform/path_rules.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace tavrinel {

namespace {

// Python-like non-strict resolution: absolute, symbolic links followed as far
// as the path exists, "." and ".." removed; never fails.
QString resolve_text(const QString &path)
{
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    QString existing = absolute;
    QStringList rest;
    for (;;) {
        // Empty when the path does not exist. Each round then moves the last component into rest:
        // with only /a present, /a/b/c ends as existing /a and rest b, c.
        const QString canonical = QFileInfo(existing).canonicalFilePath();
        if (!canonical.isEmpty())
            return rest.isEmpty() ? canonical : QDir::cleanPath(canonical + QLatin1Char('/') + rest.join(QLatin1Char('/')));
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash < 0 || existing == QLatin1String("/"))
            return absolute;
        rest.prepend(existing.mid(slash + 1));
        // Cutting at a leading slash would leave an empty string, so the root is named outright
        // and the loop can end there.
        existing = slash == 0 ? QStringLiteral("/") : existing.left(slash);
    }
}

// The text of a pure path: repeated separators, "." components and a
// trailing separator dropped.
QString pure_path(const QString &path)
{
    if (path.isEmpty())
        return QStringLiteral(".");
    const bool absolute = path.startsWith(QLatin1Char('/'));
    QStringList parts;
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part != QLatin1String("."))
            parts.append(part);
    }
    const QString joined = parts.join(QLatin1Char('/'));
    if (absolute)
        return QLatin1Char('/') + joined;
    return joined.isEmpty() ? QStringLiteral(".") : joined;
}

// The path without its last component.
QString parent_of(const QString &pure)
{
    const qsizetype slash = pure.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    if (slash == 0)
        return QStringLiteral("/");
    return pure.left(slash);
}

// The last component; the root and "." have none, so they give an empty string.
QString name_of(const QString &pure)
{
    if (pure == QLatin1String("/") || pure == QLatin1String("."))
        return QString();
    return pure.mid(pure.lastIndexOf(QLatin1Char('/')) + 1);
}

bool entry_exists(const QString &path)
{
    return QFileInfo::exists(path);
}

// The first count code points. A surrogate pair counts as one and is not split.
QString first_code_points(const QString &text, qsizetype count)
{
    QString out;
    qsizetype taken = 0;
    for (qsizetype i = 0; i < text.size() && taken < count; ++i, ++taken) {
        out.append(text.at(i));
        if (text.at(i).isHighSurrogate() && i + 1 < text.size()) {
            ++i;
            out.append(text.at(i));
        }
    }
    return out;
}

// Turns the drive paths of Windows into absolute, clean backslash form. On
// Windows itself the file system is asked; elsewhere (tests) only the text.
QString resolve_windows_text(const QString &s)
{
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(resolve_text(s));
#else
    QString text = s;
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    text = QDir::cleanPath(text);
    return text.replace(QLatin1Char('/'), QLatin1Char('\\'));
#endif
}

} // namespace

QString _resolve_path_fuzzy(const QString &path)
{
    if (entry_exists(path))
        return resolve_text(path);
    const QString pure = pure_path(path);
    QString parent = parent_of(pure);
    // Only "/" and "." are their own parents, which ends the recursion.
    if (parent == pure)
        return path;
    // The mismatch may lie in a folder further up, so the parent is mended first and the search
    // below runs in the folder that really exists.
    if (!entry_exists(parent))
        parent = _resolve_path_fuzzy(parent);
    if (!entry_exists(parent))
        return path;

    const QString name = name_of(pure);
    // Both sides are brought to NFC before comparing: U+304C and the pair U+304B U+3099 look alike
    // but differ as stored, and become equal here.
    const QString key = name.normalized(QString::NormalizationForm_C);
    QDir folder(parent);
    if (folder.exists()) {
        const QStringList entries = folder.entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QString &entry : entries) {
            if (entry.normalized(QString::NormalizationForm_C) == key)
                return resolve_text(folder.filePath(entry));
        }
    }
    // No entry matched, so the original name is kept under the mended parent; the root already
    // ends in a slash.
    if (parent.endsWith(QLatin1Char('/')))
        return parent + name;
    return parent + QLatin1Char('/') + name;
}

QString normalize_win_path_for(const QString &p, PathPlatform platform)
{
    if (platform == PathPlatform::Other)
        return resolve_text(p);

    // Two leading backslashes mean a network path or one already prefixed, which must stay as it
    // is.
    if (p.startsWith(QLatin1String("\\\\")))
        return p;
    QString r = resolve_windows_text(p);
    if (r.isEmpty())
        return p;
    const QLatin1String prefix("\\\\?\\");
    // Length is counted in code points, so 240 stays bare and 241 gets the prefix. The colon near
    // the start tells a drive path from others.
    if (r.toUcs4().size() > 240 && first_code_points(r, 10).contains(QLatin1Char(':')) && !r.startsWith(prefix))
        r.prepend(prefix);
    return r;
}

QString _normalize_win_path(const QString &p)
{
#ifdef Q_OS_WIN
    return normalize_win_path_for(p, PathPlatform::Windows);
#else
    return normalize_win_path_for(p, PathPlatform::Other);
#endif
}

} // namespace tavrinel
