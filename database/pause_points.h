// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Points in the reading and writing of the database file where a test may
// stop the program or hold it up, to change the file under it or to
// interrupt it there. Only tests set a hook; without one nothing happens.

namespace zv {

enum class PausePoint {
  FileMapped,   // a file was mapped for reading
  PartRead,     // a part of the file was read into the five-bit store
  PartWritten,  // a part of a new database file was written
};

using PausePointHook = void (*)(PausePoint point);

// nullptr for none. Called on whichever thread reaches the point.
void SetPausePointHook(PausePointHook hook);
void ReachPausePoint(PausePoint point);

}  // namespace zv
