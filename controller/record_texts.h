// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the window says, once, when the player's record cannot be used.

#include <string>

#include "record/record.h"

namespace zv {

// One sentence naming the file; empty for no problem.
std::string RecordProblemText(const RecordProblem& problem, const std::string& file);

}  // namespace zv
