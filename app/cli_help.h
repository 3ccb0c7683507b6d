// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <iosfwd>

namespace zv::cli {

// The text of zorventala-cli --help.
void PrintHelp(std::ostream& out);

}  // namespace zv::cli
