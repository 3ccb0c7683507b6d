#pragma once

// The program's window: the board on the left, the move table on the right,
// the distance in the caption.

#include <QPushButton>
#include <array>
#include <filesystem>
#include <string_view>

#include "window/board_model.h"
#include "window/database_builder.h"
#include "window/platform.h"

namespace zv {

inline constexpr std::string_view InitialCaption = ":)";
inline constexpr std::string_view BuildQuestion = "Расчитать базу данных?";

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

// Longer text on the clipboard is not a position: not worth reading through.
inline constexpr std::size_t MaxPositionTextLength = 4096;

class TForm1 : public ui::TForm {
 public:
  // build computes and saves the database; tests pass a quick stand-in.
  explicit TForm1(BuildFunction build = BuildDatabase);
  ~TForm1() override;

  TBoardModel& Model() { return model_; }
  const TBoardModel& Model() const { return model_; }
  ui::TStringGrid* StringGrid1 = nullptr;
  std::array<QPushButton*, 5> Buttons{};  // Button1..Button5, hidden

  bool FirstActivation() const { return firstActivation_; }
  const std::filesystem::path& BaseDir() const { return baseDir_; }
  bool BuildRunning() const { return model_.Locked(); }

  // The hidden Button5's handler: computes the database.
  void Button5Click();
  // A double click on a row of the grid plays its move.
  void StringGrid1DblClick(int row);

 protected:
  void FormCreate() override;
  void FormActivate() override;
  void FormPaint(ui::TCanvas& canvas) override;
  void FormMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
  bool FormKeyDown(int key, Qt::KeyboardModifiers shift) override;
  void FormClose() override;

 private:
  enum class Command {
    None,
    PlaySelectedRow,
    PlayBestMove,
    Undo,
    Redo,
    ShowOptimalLine,
    ShowHint,
    CopyPosition,
    PastePosition,
    NewPuzzle,
  };
  static Command CommandOfKey(int key, Qt::KeyboardModifiers shift);
  void Run(Command command);
  void PlayRow(int row);
  void PlayBestMove();
  void Undo();
  void Redo();
  void ShowOptimalLine();
  void ShowHint();
  void CopyPosition();
  void PastePosition();
  void NewPuzzle();
  // The board, the caption, the table and the numbers for the position now
  // on the board, as after an edit.
  void ShowNewPosition();
  // Brings the table up to the position on the board when it is a placement
  // the table does not show yet (a build's last placement); true if it did.
  bool RefreshStaleTable();
  // A message for the refusals that explain themselves, a beep for the rest.
  void Refuse(Refusal refusal, int distance = 0);

  void StartBuild();
  void BuildFinished(const BuildResult& result);
  void CreateAndLoadStore();
  void AnalyzePosition();
  void DisplayTable();

  TBoardModel model_;
  TDatabaseBuilder builder_;
  bool firstActivation_ = false;
  bool closing_ = false;
  std::filesystem::path baseDir_;
  int lastPuzzleDistance_ = 10;
};

}  // namespace zv
