// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's window: the board on the left, the move table on the right,
// the distance in the caption. It paints what the controller shows,
// forwards what the user does, and shows the dialogs the controller asks for.

#include <QCoreApplication>
#include <QPushButton>
#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "controller/controller.h"
#include "controller/database_builder.h"
#include "window/platform.h"

class QAction;
class QLabel;

namespace zv {

class TStatisticsWindow;

inline constexpr std::string_view InitialCaption = ":)";

// Where the window opens and how large its client area is.
inline constexpr int FormLeft = 503;
inline constexpr int FormTop = 225;
inline constexpr int FormClientWidth = 400;
inline constexpr int FormClientHeight = 285;

// The table's rows by what their move does to the game's length.
inline constexpr ui::TColor OptimalRowColor = ui::clPaleGreen;
inline constexpr ui::TColor LosesOneRowColor = ui::clPaleYellow;
inline constexpr ui::TColor LosesMoreRowColor = ui::clPaleRed;
// The ring around a piece that starts an optimal move.
inline constexpr ui::TColor HintColor{0, 200, 0};
inline constexpr int HintRingWidth = 3;

// Where the zoom is remembered: QSettings(NativeFormat, UserScope,
// SettingsOrganization, SettingsApplication), key ZoomSettingKey.
inline constexpr std::string_view SettingsOrganization = "zorventala";
inline constexpr std::string_view SettingsApplication = "zorventala";
inline constexpr std::string_view ZoomSettingKey = "window/zoom";
// Ctrl+N's last answer, shown again at the next Ctrl+N: the distance, and the
// band as the command line names it ("easy", "medium", "hard"), "any" for none.
inline constexpr std::string_view PuzzleDistanceSettingKey = "puzzle/distance";
inline constexpr std::string_view PuzzleBandSettingKey = "puzzle/band";
// The language chosen under Вид → Язык, as LanguageCode writes it; none: the
// system's.
inline constexpr std::string_view LanguageSettingKey = "window/language";

// Chooses the window's language (the saved choice, else the system's) and
// makes Qt and the program's logic speak it. Before the first window.
void InstallWindowLanguage();
// Makes Qt and the program's logic speak language, whatever was chosen.
void InstallLanguage(Language language);
// The language the window speaks since it started.
Language ShownLanguage();

// Where the settings live: QSettings as above.
class TQtSettingsStore : public TSettingsStore {
 public:
  std::string Read(TSettings& settings) override;
  void Write(const TSettings& settings) override;
};

// The system's clipboard.
class TQtClipboard : public TClipboard {
 public:
  std::string Text() override;
  void SetText(std::string_view text) override;
};

class TForm1 : public ui::TForm {
  Q_DECLARE_TR_FUNCTIONS(TForm1)

 public:
  // build computes and saves the database; tests pass a quick stand-in.
  explicit TForm1(BuildFunction build = BuildDatabase);
  ~TForm1() override;

  TController& Controller() { return controller_; }
  const TBoardModel& Model() const { return controller_.Model(); }
  TBoardModel& Model() { return controller_.Model(); }
  ui::TStringGrid* StringGrid1 = nullptr;
  std::array<QPushButton*, 5> Buttons{};  // Button1..Button5, hidden

  bool FirstActivation() const { return firstActivation_; }
  const std::filesystem::path& BaseDir() const { return controller_.Folder(); }
  // Where start-up looks for the database instead of the current directory;
  // it is created when missing. To be set before the window is shown.
  void SetDatabaseDirectory(const std::filesystem::path& dir) { databaseDir_ = dir; }

  // One of ZoomSteps; the window's size follows, and the choice is
  // remembered for the next start.
  void SetZoom(int percent);
  int Zoom() const { return ZoomPercent(); }
  bool BuildRunning() const { return controller_.BuildRunning(); }

  // Play: a puzzle solved on the board with the answer hidden (P).
  bool Playing() const { return controller_.Playing(); }
  const TPlayGame& Game() const { return controller_.Game(); }

  // The player's record, open from the first activation on, and the
  // statistics window once Ctrl+I has made it.
  const std::filesystem::path& RecordFile() const { return controller_.RecordFile(); }
  const TRecord& Record() const { return controller_.Record(); }
  TStatisticsWindow* StatisticsWindow() const { return statistics_; }
  // A puzzle of the record played again from its start, in play.
  void PlayAgain(int32_t index);

  // The hidden Button5's handler: computes the database.
  void Button5Click();
  // A double click on a row of the grid plays its move.
  void StringGrid1DblClick(int row);

 protected:
  void FormCreate() override;
  void FormActivate() override;
  void FormPaint(ui::TCanvas& canvas) override;
  void FormMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
  void FormMouseMove(Qt::KeyboardModifiers shift, int x, int y) override;
  void FormMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
  bool FormKeyDown(int key, Qt::KeyboardModifiers shift) override;
  void FormClose() override;
  void changeEvent(QEvent* event) override;

 private:
  void CreateMenus();
  void RunCommand(CommandId id);
  // The controller's view on screen, then its requests served: at once, or
  // after the event being handled when it is the mouse's (a dialog opened
  // inside a release would take the release as its answer).
  void Show();
  void ShowSoon();
  void Apply();
  void Serve();
  void ServeOne(const TRequest& request);
  void ShowTable(const TView& view);
  void ApplyZoom(int percent);
  void StartBuild(const std::filesystem::path& folder);
  void ShowStatistics();

  TQtSettingsStore settingsStore_;
  TQtClipboard clipboard_;
  TController controller_;
  TDatabaseBuilder builder_;
  bool firstActivation_ = false;
  bool closing_ = false;
  bool serving_ = false;
  bool showQueued_ = false;
  std::optional<std::filesystem::path> databaseDir_;
  std::map<CommandId, QAction*> actions_;
  std::vector<std::pair<int, QAction*>> zoomActions_;
  QLabel* databaseNote_ = nullptr;
  QLabel* puzzleLabel_ = nullptr;
  QLabel* modeLabel_ = nullptr;
  TStatisticsWindow* statistics_ = nullptr;
  std::vector<TTableRow> shownRows_;
  std::string shownStatus_;
};

}  // namespace zv
