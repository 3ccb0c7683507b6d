// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace zv {

// h:mm:ss of the whole seconds, as a build and a check report how long they
// took: "0:01:07".
std::string DurationText(double seconds);

}  // namespace zv
