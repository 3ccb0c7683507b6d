// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cli_context.h"

#include <ostream>

namespace zv::cli {

// Puts a command's words back into one text, parses that as a position and starts each error with
// the command's name, so that ten squares given as ten arguments read the same as one quoted
// argument.
std::string JoinWords(Arguments args) {
  std::string text;
  for (const std::string& a : args) {
    if (!text.empty()) text += ' ';
    text += a;
  }
  return text;
}

std::ostream& Complain(Context& context, std::string_view command) {
  return context.err << "zorventala-cli " << command << ": ";
}

bool ReadPosition(std::string_view command, Arguments args, std::ostream& err, TPosition& position,
                  PieceCountRule rule) {
  if (args.empty()) {
    err << "zorventala-cli " << command << ": missing POSITION (ten squares or an index)\n";
    return false;
  }
  const ParsedPosition parsed = ParsePosition(JoinWords(args), rule);
  if (!parsed.ok) {
    err << "zorventala-cli " << command << ": " << parsed.error << '\n';
    return false;
  }
  // Written only on success; after a false return the caller's position is unchanged.
  position = parsed.position;
  return true;
}

}  // namespace zv::cli
