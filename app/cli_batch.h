// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

#include "app/cli_context.h"
#include "app/cli_options.h"

namespace zv::cli {

// Positions from standard input, one a line, each answered by one line of
// JSON: an analysis, or what is wrong with the line. The answers keep the
// order of the lines; on a terminal each comes as soon as its line is read,
// elsewhere as soon as the input pauses.
int RunAnalyzeBatch(std::string_view name, const Invocation& invocation, Context& context);

}  // namespace zv::cli
