// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Opening the database for a command, and reporting what is wrong with it.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "app/cli_context.h"
#include "database/mapped_store.h"
#include "database/stores.h"

namespace zv::cli {

std::string MissingDatabaseText(const fs::path& dir, const Context& context);

// A file found in the user's data directory is named, since the user did not.
void NoteDatabaseUsed(std::string_view command, const fs::path& dir, Context& context);

// The packed store, as the window loads it; nullptr after reporting when the
// file is missing or anything about it is wrong.
std::unique_ptr<THuf> LoadStore(std::string_view command, const fs::path& dir, Context& context);

// The file mapped for a query, which reads only the bytes it needs; false
// after reporting when the file is missing, unreadable or of the wrong size.
bool OpenMappedStore(std::string_view command, const fs::path& dir, MappedStore& store, Context& context,
                     MappedFile::Access access = MappedFile::Access::Random);

// After a query: a damaged byte it read is reported, and the query's answer
// must not be printed.
bool ReportDamageRead(std::string_view command, const MappedStore& store, const fs::path& dir, Context& context);

}  // namespace zv::cli
