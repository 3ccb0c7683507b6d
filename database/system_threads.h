// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace zv {

// Whether this build can start threads at all. One file per kind of build,
// chosen by CMake: system_threads.cpp (true), system_threads_none.cpp (false:
// WebAssembly without shared memory, where std::thread cannot start one).
bool SystemThreadsAvailable();

}  // namespace zv
