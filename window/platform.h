// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The few window operations the program uses, over Qt Widgets: a canvas with
// pen, brush and font colours; a string grid; the caption; the confirmation
// dialog, the message box and the beep. Everything above this layer draws and
// asks through it, so its pixel rules are the program's pixel rules.

#include <QDialog>
#include <QTableWidget>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "controller/board_geometry.h"

class QApplication;
class QComboBox;
class QLabel;
class QMenuBar;
class QPainter;
class QSpinBox;
class QStatusBar;

namespace zv::ui {

// The desktop entry's id, which the desktop matches the window to.
inline constexpr std::string_view DesktopEntryId = "io.github.zorventala.Zorventala";
// The window's class (WM_CLASS on X11), the desktop entry's StartupWMClass.
inline constexpr std::string_view WindowClass = "zorventala";

// Right after the application object exists: the same style and font on
// every machine, and the window known to the desktop by its entry, class and
// icon. Sizes follow the desktop's scale as Qt reads it (the screen's logical
// DPI, QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS); at scale 1 they are the
// layout's pixels.
void ConfigureApplication(QApplication& app);

struct TColor {
  uint8_t r = 0, g = 0, b = 0;
  friend constexpr bool operator==(TColor, TColor) = default;
};

inline constexpr TColor clBlack{0, 0, 0};
inline constexpr TColor clWhite{255, 255, 255};
inline constexpr TColor clRed{255, 0, 0};
inline constexpr TColor clSilver{192, 192, 192};
// The face of push buttons, the form's background.
TColor ButtonFaceColor();

inline constexpr TColor clPaleGreen{200, 240, 200};
inline constexpr TColor clPaleYellow{250, 240, 190};
inline constexpr TColor clPaleRed{245, 205, 205};

// DejaVu Sans, 11 pixels to the em: the 8-point font at 96 dots per inch.
QFont WindowFont();

// Drawing with solid one-pixel lines and no smoothing. Corner pairs follow one
// rule: the first corner is included, the second excluded, so a rectangle
// from (0, 0) to (41, 41) covers 41 x 41 pixels. On a painter that scales
// (a zoomed window), coordinates and line widths scale alike: at 200% a
// one-pixel line is two pixels wide, and text is drawn at the larger size.
class TCanvas {
 public:
  TCanvas(QPainter& painter, const QFont& font);

  TColor PenColor() const { return pen_; }
  void SetPenColor(TColor c) { pen_ = c; }
  TColor BrushColor() const { return brush_; }
  void SetBrushColor(TColor c) { brush_ = c; }
  TColor FontColor() const { return fontColor_; }
  void SetFontColor(TColor c) { fontColor_ = c; }

  // Filled with the brush, outlined with the pen.
  void Rectangle(int x1, int y1, int x2, int y2);
  // Inscribed in the rectangle (x1, y1)-(x2, y2); filled and outlined likewise.
  void Ellipse(int x1, int y1, int x2, int y2);
  // A ring of the given width in the pen colour, inside the rectangle
  // (x1, y1)-(x2, y2); what it encloses is left as it is.
  void EllipseOutline(int x1, int y1, int x2, int y2, int width);
  // A border of the given width in the pen colour, inside the rectangle
  // (x1, y1)-(x2, y2); what it encloses is left as it is.
  void FrameRect(int x1, int y1, int x2, int y2, int width);
  // Segments from each point to the next; every segment leaves out its last
  // pixel, which the next segment (or a closing one) draws.
  void Polyline(std::initializer_list<TPoint> points);
  // Text (UTF-8) with its top-left corner at (x, y), on a background of the
  // brush colour that covers the text's cell.
  void TextOut(int x, int y, std::string_view text);

 private:
  void HorizontalOrVerticalLine(TPoint from, TPoint to);

  QPainter& painter_;
  bool scaled_ = false;
  QFont font_;
  TColor pen_ = clBlack;
  TColor brush_ = clWhite;
  TColor fontColor_ = clBlack;
};

// A grid of text cells.
class TStringGrid : public QTableWidget {
 public:
  struct Layout {
    int left = 0, top = 0, width = 0, height = 0;
    std::initializer_list<int> columnWidths;
    int rowCount = 0;
    int rowHeight = 0;
  };

  TStringGrid(QWidget* parent, const Layout& layout);

  // Geometry, column widths, row height, font and scroll bars at percent of
  // the layout's sizes; 100 is the layout itself.
  void SetZoom(int percent);

  int RowCount() const { return rowCount(); }
  void SetRowCount(int rows) { setRowCount(rows); }
  std::string Cells(int column, int row) const;
  void SetCells(int column, int row, std::string_view text);
  // The background of a row's cells that hold text; none: the grid's own.
  void SetRowColor(int row, std::optional<TColor> color);
  std::optional<TColor> RowColor(int row) const;
  // The row of the current cell; -1 when there is none.
  int Row() const { return currentRow(); }
  // Makes the first cell of row the current and only selected cell, in view.
  void SetRow(int row);

  // A double click on a cell.
  std::function<void(int column, int row)> OnCellDblClick;

 private:
  QRect geometry_;
  std::vector<int> columnWidths_;
  int rowHeight_ = 0;
  int zoom_ = 100;
};

// value at percent, rounded to the nearest pixel, halves up.
constexpr int Zoomed(int value, int percent) { return (value * percent + 50) / 100; }

class TClientArea;

// A top-level window whose events arrive as the handlers below: a menu bar
// above, a status line below, and between them the client area, which the
// handlers paint and whose presses they receive.
class TForm : public QWidget {
 public:
  TForm();

  // The title bar's text; the status line shows the same.
  std::string Caption() const;
  void SetCaption(std::string_view caption);
  // Paints the client area now, before returning.
  void Repaint();
  // Paints at the next turn of the event loop.
  void Invalidate();

  // The client area is drawn at percent of its size, and presses are mapped
  // back: the handlers see the coordinates of 100% at every zoom. The menus,
  // the status line and the dialogs are zoomed with it.
  int ZoomPercent() const { return zoom_; }
  void SetZoomPercent(int percent);
  // The window has been painted at least once.
  bool Painted() const { return painted_; }
  // Moves the window as little as needed to lie wholly inside available
  // (the screen's area without panels); a window larger than it goes to its
  // top-left corner.
  void KeepInside(const QRect& available);

  // Where the controls go, and what the tests grab and click.
  QWidget* ClientArea() const;
  // The client area's size in pixels; the window grows by the bars around it.
  void SetClientSize(int width, int height);
  QMenuBar* MenuBar() const { return menuBar_; }
  QStatusBar* StatusBar() const { return statusBar_; }
  // The height the menu bar and the status line add to the client area's.
  int BarsHeight() const;

 protected:
  virtual void FormCreate() {}
  // On every activation; the first comes once the window has been painted on
  // screen, so that nothing slow at start-up leaves it blank.
  virtual void FormActivate() {}
  virtual void FormPaint(TCanvas& canvas) = 0;
  // Every press of every button, the second press of a double click included.
  virtual void FormMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) = 0;
  // The pointer moved while a button is held, and a button released.
  virtual void FormMouseMove(Qt::KeyboardModifiers /*shift*/, int /*x*/, int /*y*/) {}
  virtual void FormMouseUp(Qt::MouseButton /*button*/, Qt::KeyboardModifiers /*shift*/, int /*x*/, int /*y*/) {}
  // A key pressed while the window or, with key preview on, any of its
  // controls has the focus. Letters arrive as the Latin key in the same place
  // of the keyboard (Qt::Key_Z for Я on a Russian layout), so shortcuts do not
  // depend on the layout. True when the key was used: the control then never
  // sees it.
  virtual bool FormKeyDown(int /*key*/, Qt::KeyboardModifiers /*shift*/) { return false; }
  // The window is about to close; the handler may wait for work to stop.
  virtual void FormClose() {}
  // To be called by the derived class's constructor when its members exist.
  void Created() { FormCreate(); }
  // The window sees keys before the control that has the focus: for the
  // controls created after this call.
  void SetKeyPreview(bool on) { keyPreview_ = on; }

  // A point of the client area at 100%.
  QPoint Unzoomed(QPointF position) const;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void childEvent(QChildEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class TClientArea;
  void StartUp();
  void PlaceBars();
  void PaintClient(QPainter& painter);
  void WatchKeysOf(QObject* child);

  QMenuBar* menuBar_ = nullptr;
  TClientArea* client_ = nullptr;
  QStatusBar* statusBar_ = nullptr;
  QLabel* statusText_ = nullptr;
  bool painted_ = false;
  bool startedUp_ = false;
  bool keyPreview_ = false;
  int zoom_ = 100;
};

// The window's font at a zoom: what the menus, the status line and the
// dialogs are written in.
QFont ZoomedFont(int percent);

// The key a letter key stands for on the Latin layout; other keys as they are.
int LayoutIndependentKey(int key);

// Yes/No question with a question icon, and below it the detail when there
// is one; Yes is the default, No answers closing the dialog. True for Yes.
// Dialogs are written in the zoom of the window they belong to.
bool ConfirmYesNo(QWidget* parent, std::string_view question, std::string_view detail = {});
bool ConfirmYesNo(QWidget* parent, std::string_view title, std::string_view question, std::string_view detail);
void ShowMessage(QWidget* parent, std::string_view text);
void ShowMessage(QWidget* parent, std::string_view title, std::string_view text);
// A modal dialog showing text the user can select and copy.
void ShowText(QWidget* parent, std::string_view title, std::string_view text);
// A whole number and one of a list of choices, asked together.
struct NumberAndChoice {
  int number = 0;
  int choice = 0;  // an index into the choices
  friend bool operator==(const NumberAndChoice&, const NumberAndChoice&) = default;
};

// The dialog of AskNumberAndChoice: a spin box over min..max and a list,
// showing `shown` (its number kept within the range) until the user changes
// them.
class TNumberAndChoiceDialog : public QDialog {
 public:
  TNumberAndChoiceDialog(QWidget* parent, std::string_view title, std::string_view numberLabel, int min, int max,
                         std::string_view choiceLabel, const std::vector<std::string>& choices, NumberAndChoice shown);
  NumberAndChoice Answer() const;
  QSpinBox* NumberBox() const { return number_; }
  QComboBox* ChoiceBox() const { return choice_; }

 private:
  QSpinBox* number_ = nullptr;
  QComboBox* choice_ = nullptr;
};

// Nothing when the user cancels.
std::optional<NumberAndChoice> AskNumberAndChoice(QWidget* parent, std::string_view title, std::string_view numberLabel,
                                                  int min, int max, std::string_view choiceLabel,
                                                  const std::vector<std::string>& choices, NumberAndChoice shown);
// The help, a page of HTML, in a window of its own beside the main one; a
// second call brings the same window up again. Its text is zoomed with the
// window; it lies inside the screen, and scrolls when it is longer.
void ShowHelpWindow(QWidget* parent, std::string_view title, std::string_view html, int zoomPercent);
// A modal dialog with text and a row of buttons; the index of the button
// chosen, or -1 when the dialog was closed otherwise.
int AskChoice(QWidget* parent, std::string_view title, std::string_view text,
              std::initializer_list<std::string_view> buttons);
void Beep();

void SetClipboardText(std::string_view text);
std::string ClipboardText();

// The wait cursor over the whole application for the object's lifetime.
class TBusyCursor {
 public:
  TBusyCursor();
  ~TBusyCursor();
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;
};

// Lets tests answer dialogs and hear beeps without anything modal on screen.
// Unset members fall back to the real thing.
struct DialogHooks {
  std::function<bool(std::string_view question)> confirm;
  std::function<void(std::string_view text)> message;
  std::function<void()> beep;
  // ShowText's and ShowHelpWindow's.
  std::function<void(std::string_view title, std::string_view text)> text = nullptr;
  std::function<std::optional<NumberAndChoice>(std::string_view numberLabel, int min, int max, NumberAndChoice shown)>
      askNumberAndChoice = nullptr;
  std::function<int(std::string_view title, std::string_view text)> choice = nullptr;
};
void SetDialogHooks(DialogHooks hooks);

}  // namespace zv::ui
