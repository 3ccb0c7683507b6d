// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cli.h"

// Hands the arguments to RunCliProgram and returns its result as exit status.
int main(int argc, char** argv) { return zv::RunCliProgram(argc, argv); }
