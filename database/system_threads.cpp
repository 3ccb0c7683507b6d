// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/system_threads.h"

namespace zv {

bool SystemThreadsAvailable() { return true; }

}  // namespace zv
