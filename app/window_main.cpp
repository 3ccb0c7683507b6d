// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/version.h"
#include "controller/start_options.h"
#include "database/stores.h"
#include "database/unfinished_save.h"
#include "window/main_form.h"
#include "window/platform.h"

namespace {

// Ctrl+C in the terminal, SIGTERM and SIGHUP end the window as before, but
// not before removing the file a build was writing.
extern "C" void EndRemovingUnfinishedFile(int signal) {
  zv::RemoveUnfinishedSaveFile();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

int main(int argc, char** argv) {
  // Help and version need no display: answered before Qt starts.
  const zv::WindowOptions early = zv::ParseWindowOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (early.help) {
    std::cout << zv::WindowHelpText();
    return 0;
  }
  if (early.version) {
    std::cout << "zorventala " << zv::ProgramVersion << '\n';
    return 0;
  }

  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    // A signal ignored when the program started stays ignored.
    if (std::signal(signal, EndRemovingUnfinishedFile) == SIG_IGN) std::signal(signal, SIG_IGN);
  }
  QApplication app(argc, argv);
  zv::ui::ConfigureApplication(app);
  zv::InstallWindowLanguage();
  // What is left once Qt has taken its own options.
  const zv::WindowOptions options = zv::ParseWindowOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!options.error.empty()) {
    std::cerr << "zorventala: " << options.error << '\n';
    return 2;
  }
  zv::TForm1 Form1;
  if (options.userData) {
    const auto dir = zv::UserDataDirectory(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (!dir) {
      std::cerr << "zorventala: " << zv::UserDataOption << ": neither XDG_DATA_HOME nor HOME is an absolute path\n";
      return 2;
    }
    Form1.SetDatabaseDirectory(*dir);
  }
  Form1.show();
  return app.exec();
}
