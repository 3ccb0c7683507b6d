// SPDX-License-Identifier: GPL-3.0-or-later
#include "controller/start_options.h"

namespace zv {

// Turns the window program's arguments into flags and an error text, and supplies the text for
// --help. An unknown argument does not stop the loop, so help or version can be set together with
// an error, and the caller decides which comes first.
WindowOptions ParseWindowOptions(const std::vector<std::string>& args) {
  WindowOptions options;
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == UserDataOption) {
      // Repeating an option changes nothing.
      options.userData = true;
    } else if (options.error.empty()) {
      // Only the first unknown argument is reported: for "--a --b" the text names '--a'.
      options.error = "unknown argument '" + arg + "' (see zorventala --help)";
    }
  }
  return options;
}

std::string WindowHelpText() {
  // The first piece must be a std::string, because a literal and UserDataOption are both pointers
  // and cannot be joined with +.
  return std::string(
             "Usage: zorventala [OPTION]\n"
             "\n"
             "Opens the window. The database file is looked for, and written when it is\n"
             "computed, in the current directory.\n"
             "\n"
             "Options:\n"
             "  ") +
         UserDataOption +
         "  keep the database in $XDG_DATA_HOME/zorventala (by default\n"
         "               ~/.local/share/zorventala), created when needed; the menu entry\n"
         "               starts the program so\n"
         "  --help       print this text\n"
         "  --version    print the version\n"
         "\n"
         "In the window, F1 lists the keys.\n";
}

}  // namespace zv
