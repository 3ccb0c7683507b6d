// SPDX-License-Identifier: GPL-3.0-or-later
// WebAssembly without shared memory: one thread, the caller's.
#include "database/system_threads.h"

namespace zv {

bool SystemThreadsAvailable() { return false; }

}  // namespace zv
