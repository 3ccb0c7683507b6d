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

// The board's top-left corner and square size in the client area.
inline constexpr int BoardLeft = 10;
inline constexpr int BoardTop = 10;
inline constexpr int SquareSize = 40;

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

 protected:
  void FormCreate() override;
  void FormActivate() override;
  void FormPaint(ui::TCanvas& canvas) override;
  void FormMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
  void FormClose() override;

 private:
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
};

}  // namespace zv
