// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The build's search: one breadth-first level per pass over the whole array,
// on worker threads (level_plan.cpp and the files of level_search_state.h).

#include "database/build.h"
#include "database/stores.h"

namespace zv {

// Fills buf with the distance of every placement (or of those up to
// options.maxLevel). Throws std::bad_alloc when memory runs out and
// std::system_error when no thread can be started.
BuildResult SearchAllLevels(TBuf& buf, const BuildOptions& options);

}  // namespace zv
