// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The window's Russian texts for what went wrong while loading or computing
// the database.

#include <string>

#include "controller/translate.h"
#include "database/stores.h"

namespace zv {

// One sentence per problem the load found, one per line; empty when the
// file is clean or missing.
std::string LoadProblemsText(const LoadResult& result);

// The message shown when the build did not finish, with its reason.
std::string BuildFailedText(const std::string& reason);

// The directory chosen for the database could not be created.
std::string DirectoryFailedText(const std::string& dir, const std::string& reason);

// The window's settings could not be read, for that reason; it goes on
// without them.
std::string SettingsSkippedText(const std::string& reason);

// The second line of the question whether to compute the database: what
// Yes does, and where the file goes (the user's data folder or the current
// one).
std::string BuildQuestionDetail(const std::string& dir, bool userFolder);

// Shown when there is no memory for the distances.
inline constexpr const char* NoMemoryForStoreText =
    QT_TRANSLATE_NOOP("Messages", "Недостаточно памяти для базы данных; расстояния будут показаны как 0.");

}  // namespace zv
