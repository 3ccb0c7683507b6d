// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Every command of the window, declared once: its keys, the modes it works
// in, its menu entry and its lines in the help. The key handling, the menu
// bar and the help are all made from this table, so they cannot disagree.
// A new command is one more row here and one more case where the window runs
// it.

#include <span>
#include <string_view>
#include <vector>

#include "controller/translate.h"

namespace zv {

enum class CommandId {
  NewPuzzle,
  TogglePlay,
  Restart,
  ShowStatistics,
  BuildDatabase,
  Quit,
  Undo,
  Redo,
  PlaySelectedRow,
  PlayBestMove,
  ShowHint,
  ShowOptimalLine,
  CopyPosition,
  PastePosition,
  ClearBoard,
  ZoomIn,
  ZoomOut,
  ZoomReset,
  LanguageRussian,
  LanguageEnglish,
  ShowHelp,
  About,
  // Play's keys for the square cursor; no menu entries.
  CursorLeft,
  CursorRight,
  CursorUp,
  CursorDown,
  SelectAtCursor,
  PutDown,
};

// The menus, in the menu bar's order.
enum class MenuId { None, Game, Move, Position, View, Help };

enum class Mode { Analysis, Play };

// The context under which Qt Linguist finds the texts below.
inline constexpr const char* CommandsContext = "Commands";

struct Command {
  CommandId id;
  MenuId menu;
  // The menu entry; also how the help names a command that has no keys.
  std::string_view text;
  // As written in the help, the menu and the README: "Ctrl+Z", "Space",
  // "F1". The first is the one the menu shows. A letter works on the Latin
  // and on the Russian layout alike, with Shift or without.
  std::vector<std::string_view> keys = {};
  // The help's line for each mode; empty: the command does not work in that
  // mode.
  std::string_view inAnalysis = {};
  std::string_view inPlay = {};
  // Changes nothing on the board: works at any time, also while the database
  // is being computed or loaded, and the help lists it under the window.
  bool anyTime = false;
  // Shown as on or off in the menu (play).
  bool checkable = false;
  // A separator goes above its menu entry.
  bool startsGroup = false;
  // How the help names the keys when not by the list above ("стрелки").
  std::string_view helpKeys = {};
  // The submenu of its menu that holds the entry ("Язык"); empty: none.
  std::string_view submenu = {};
};

// In menu order within each menu.
std::span<const Command> Commands();
const Command& CommandOf(CommandId id);

bool WorksIn(const Command& command, Mode mode);

// The title of a menu in the menu bar.
std::string_view MenuTitle(MenuId menu);
inline constexpr MenuId MenuBarOrder[] = {MenuId::Game, MenuId::Move, MenuId::Position, MenuId::View, MenuId::Help};

// The command a key stands for in the mode, and whether the key belongs to
// a command at all: a key of a menu command that does not work in this mode
// is refused (a beep), the other keys go on to the control with the focus.
struct KeyMatch {
  const Command* command = nullptr;  // works in this mode
  bool refused = false;
};
// key is spelt as in the table (Qt's portable text of a key sequence:
// "Ctrl+Shift+Z", "Space", "F1", "Left"), Shift and all; a Russian letter
// must have been turned into the Latin letter on its key, Return into Enter.
KeyMatch MatchKey(std::string_view key, Mode mode);

// A key as the help and the menus show it: Space in words, the rest as
// written.
std::string_view KeyName(std::string_view key);

// Every key the table names, once each, in table order: what the README's
// table of keys must name.
std::vector<std::string_view> AllKeys();

}  // namespace zv
