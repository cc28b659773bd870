#pragma once

// The rules applied to the path of a file the person picks before it is read.

#include <QString>

namespace tavrinel {

// Finds an existing entry whose name differs from the given one only in
// Unicode normalisation form, folder by folder.
[[nodiscard]] QString _resolve_path_fuzzy(const QString &path);

// On Windows: long drive paths get the \\?\ prefix. Elsewhere: the resolved path.
[[nodiscard]] QString _normalize_win_path(const QString &p);

enum class PathPlatform { Windows, Other };
// The same rules for an explicit platform, so the Windows branch runs everywhere.
[[nodiscard]] QString normalize_win_path_for(const QString &p, PathPlatform platform);

} // namespace tavrinel
