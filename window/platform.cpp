// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/platform.h"

#include <QApplication>
#include <QChildEvent>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyleFactory>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace zv::ui {

namespace {

// Start-up has two triggers: the first paint queues it, and every show event also arms a timer of
// this many milliseconds. Whichever comes first runs it, and startedUp_ turns the other away.
constexpr int StartWithoutPaintMs = 2000;

// One set of hooks for the whole process, made at the first call. The dialog functions below test
// their hook before they build any widget, so a set hook answers without a window or a nested
// event loop.
DialogHooks& Hooks() {
  static DialogHooks hooks;
  return hooks;
}

// A string_view need not end in a zero byte, so its length is passed along with the pointer.
QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QColor ToQColor(TColor c) { return QColor(c.r, c.g, c.b); }

// In the language shown now, which the menu may have changed.
QString DialogTitle() { return QCoreApplication::translate("Dialogs", "Зорвентала"); }

}  // namespace

void ConfigureApplication(QApplication& app) {
  // The factory returns null when it has no such style; the application then keeps the one it has.
  // setStyle takes ownership of the new one.
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) app.setStyle(fusion);
  app.setFont(WindowFont());
  // The X11 window class is made of it when the first window appears.
  app.setApplicationName(QString::fromLatin1(WindowClass.data(), static_cast<qsizetype>(WindowClass.size())));
  QGuiApplication::setDesktopFileName(
      QString::fromLatin1(DesktopEntryId.data(), static_cast<qsizetype>(DesktopEntryId.size())));
  // The installed icon's files, built in: the window has its icon wherever
  // the program runs from.
  QIcon icon;
  for (const int size : {48, 64, 128, 256}) icon.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
  QApplication::setWindowIcon(icon);
}

// Read from the palette at each call, so a changed palette shows at the next one. TColor has no
// alpha, so any transparency is dropped.
TColor ButtonFaceColor() {
  const QColor c = QApplication::palette().color(QPalette::Active, QPalette::Button);
  return {static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()), static_cast<uint8_t>(c.blue())};
}

// The size is set in pixels, not points: text then keeps its size whatever the screen's DPI, and
// the zoom code can scale pixelSize(), which Qt reports as -1 for a font sized in points.
QFont WindowFont() {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(11);
  return font;
}

// ---- canvas

TCanvas::TCanvas(QPainter& painter, const QFont& font)
    : painter_(painter),
      scaled_(!painter.transform().isIdentity() ||
              (painter.device() != nullptr && painter.device()->devicePixelRatio() != 1)),
      font_(font) {
  painter_.setRenderHint(QPainter::Antialiasing, false);
}

// The box is half open: x2 and y2 lie just outside. The whole box is filled with the pen's colour,
// then the inside with the brush's. From (0, 0) to (10, 10) that is 10 by 10 pixels, then 8 by 8
// at (1, 1), which leaves a border one pixel wide.
void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  if (x2 <= x1 || y2 <= y1) return;
  painter_.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), ToQColor(pen_));
  // A box two pixels wide or high has no inside and stays wholly in the pen's colour.
  if (x2 - x1 > 2 && y2 - y1 > 2) painter_.fillRect(QRect(x1 + 1, y1 + 1, x2 - x1 - 2, y2 - y1 - 2), ToQColor(brush_));
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  if (x2 <= x1 || y2 <= y1) return;
  QPen pen(ToQColor(pen_));
  pen.setWidth(1);
  // A cosmetic pen stays one device pixel wide under any transformation. That is right at 100%,
  // but on a scaled painter the line has to grow with the rest of the drawing.
  pen.setCosmetic(!scaled_);
  painter_.save();
  painter_.setPen(pen);
  painter_.setBrush(ToQColor(brush_));
  if (scaled_) {
    // The line's middle half a pixel inside the box, so that it fills the
    // box's edge pixels at any scale.
    painter_.drawEllipse(QRectF(x1 + 0.5, y1 + 0.5, x2 - x1 - 1, y2 - y1 - 1));
  } else {
    // A stroked QRect covers one pixel more than its size in each direction.
    painter_.drawEllipse(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
  }
  painter_.restore();
}

// Draws a ring that lies wholly inside the box. For a box from 0 to 40 and a width of 3 the path
// runs from 1.5 to 38.5, so the stroke covers 0 to 3 on one side and 37 to 40 on the other. A box
// no larger than the width leaves no path to stroke and draws nothing.
void TCanvas::EllipseOutline(int x1, int y1, int x2, int y2, int width) {
  if (x2 - x1 <= width || y2 - y1 <= width || width <= 0) return;
  QPen pen(ToQColor(pen_));
  pen.setWidth(width);
  painter_.save();
  painter_.setPen(pen);
  painter_.setBrush(Qt::NoBrush);
  // A pen of width w is centred on the path: inset by half of it.
  const double inset = width / 2.0;
  painter_.drawEllipse(QRectF(x1 + inset, y1 + inset, x2 - x1 - width, y2 - y1 - width));
  painter_.restore();
}

// The frame is four filled strips, the side ones fitted between top and bottom. A 10 by 10 box
// with width 2 gets 10 by 2 strips at y 0 and y 8, and 2 by 6 strips at x 0 and x 8, both from y
// 2. A box whose strips would leave no free middle is skipped.
void TCanvas::FrameRect(int x1, int y1, int x2, int y2, int width) {
  if (x2 - x1 <= 2 * width || y2 - y1 <= 2 * width || width <= 0) return;
  const QColor color = ToQColor(pen_);
  painter_.fillRect(QRect(x1, y1, x2 - x1, width), color);
  painter_.fillRect(QRect(x1, y2 - width, x2 - x1, width), color);
  painter_.fillRect(QRect(x1, y1 + width, width, y2 - y1 - 2 * width), color);
  painter_.fillRect(QRect(x2 - width, y1 + width, width, y2 - y1 - 2 * width), color);
}

// Paints the pixel at from but not the one at to, in either direction: from x 5 to x 1 fills 2 to
// 5. The points must share a coordinate; if both differ, the line is drawn as a vertical one at
// from.x.
void TCanvas::HorizontalOrVerticalLine(TPoint from, TPoint to) {
  const QColor color = ToQColor(pen_);
  if (from.y == to.y) {
    if (from.x == to.x) return;
    const int left = from.x < to.x ? from.x : to.x + 1;
    painter_.fillRect(QRect(left, from.y, std::abs(to.x - from.x), 1), color);
  } else {
    const int top = from.y < to.y ? from.y : to.y + 1;
    painter_.fillRect(QRect(from.x, top, 1, std::abs(to.y - from.y)), color);
  }
}

// Since a straight segment leaves out its end pixel, the next one starts there without painting it
// twice, and the very last point of a straight run stays unpainted. Fewer than two points draw
// nothing.
void TCanvas::Polyline(std::initializer_list<TPoint> points) {
  const TPoint* previous = nullptr;
  for (const TPoint& point : points) {
    if (previous != nullptr) {
      if (previous->x == point.x || previous->y == point.y) {
        HorizontalOrVerticalLine(*previous, point);
      } else {
        QPen pen(ToQColor(pen_));
        pen.setWidth(1);
        pen.setCosmetic(!scaled_);
        // Qt's default square cap would carry the slanted line half a pen's width beyond its end
        // points.
        pen.setCapStyle(Qt::FlatCap);
        painter_.save();
        painter_.setPen(pen);
        painter_.drawLine(previous->x, previous->y, point.x, point.y);
        painter_.restore();
      }
    }
    previous = &point;
  }
}

// x and y are the top left corner of the text's box, which is first filled with the brush's
// colour, so new text covers what was there only as far as it is itself wide.
void TCanvas::TextOut(int x, int y, std::string_view text) {
  const QString qtext = FromUtf8(text);
  const QFontMetrics metrics(font_);
  painter_.fillRect(QRect(x, y, metrics.horizontalAdvance(qtext), metrics.height()), ToQColor(brush_));
  painter_.save();
  painter_.setFont(font_);
  painter_.setPen(ToQColor(fontColor_));
  // drawText wants the baseline, which lies the font's ascent below the top of the box.
  painter_.drawText(QPoint(x, y + metrics.ascent()), qtext);
  painter_.restore();
}

// ---- grid

TStringGrid::TStringGrid(QWidget* parent, const Layout& layout)
    : QTableWidget(parent),
      geometry_(layout.left, layout.top, layout.width, layout.height),
      columnWidths_(layout.columnWidths),
      rowHeight_(layout.rowHeight) {
  // The layout is given at 100% and kept in members, because SetZoom works every later size out
  // from it.
  setGeometry(geometry_);
  setColumnCount(static_cast<int>(layout.columnWidths.size()));
  setRowCount(layout.rowCount);
  horizontalHeader()->hide();
  verticalHeader()->hide();
  // A header holds its sections at or above its minimum size, and the style's own minimum may be
  // larger than the rows asked for.
  verticalHeader()->setMinimumSectionSize(layout.rowHeight);
  verticalHeader()->setDefaultSectionSize(layout.rowHeight);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  int column = 0;
  for (int width : layout.columnWidths) setColumnWidth(column++, width);
  setShowGrid(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setWordWrap(false);
  setCursor(Qt::ArrowCursor);
  // Qt reports the row first, while the handler takes the column first, as Cells and SetCells do.
  // The handler is looked up at each double click, so it can be set or replaced after
  // construction.
  connect(this, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
    if (OnCellDblClick) OnCellDblClick(column, row);
  });
}

namespace {

// Fusion with its frames and scroll bars at a zoom.
class ZoomedStyle : public QProxyStyle {
 public:
  // A proxy style takes ownership of the style it wraps, so each one gets a Fusion of its own and
  // never the application's.
  explicit ZoomedStyle(int percent) : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), zoom_(percent) {}

  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    const int base = QProxyStyle::pixelMetric(metric, option, widget);
    switch (metric) {
      case PM_ScrollBarExtent:
      case PM_ScrollBarSliderMin:
      case PM_DefaultFrameWidth:
        return Zoomed(base, zoom_);
      default:
        return base;
    }
  }

 private:
  int zoom_;
};

}  // namespace

// Sizes are computed from the 100% layout and not from the current ones, so going back and forth
// between zooms gathers no rounding errors.
void TStringGrid::SetZoom(int percent) {
  if (percent == zoom_) return;
  zoom_ = percent;
  // Without a style of its own the grid reports the application's, which must not be deleted
  // below; previous is null in that case.
  QStyle* previous = style() == QApplication::style() ? nullptr : style();
  QStyle* zoomed = nullptr;
  if (percent != 100) {
    zoomed = new ZoomedStyle(percent);
    // setStyle does not take ownership, so the grid becomes the parent. A widget's style does not
    // pass to its children either, which is why both scroll bars are given it by name.
    zoomed->setParent(this);
  }
  // Unset, the grid and its scroll bars take the application's style again.
  setStyle(zoomed);
  verticalScrollBar()->setStyle(zoomed);
  horizontalScrollBar()->setStyle(zoomed);
  // Deleted only after the grid and both bars have let go of it.
  if (previous != nullptr) previous->deleteLater();

  if (percent == 100) {
    setFont(QFont());  // the window's, as at the start
  } else {
    QFont font = WindowFont();
    font.setPixelSize(Zoomed(font.pixelSize(), percent));
    setFont(font);
  }
  setGeometry(Zoomed(geometry_.left(), percent), Zoomed(geometry_.top(), percent), Zoomed(geometry_.width(), percent),
              Zoomed(geometry_.height(), percent));
  const int rowHeight = Zoomed(rowHeight_, percent);
  verticalHeader()->setMinimumSectionSize(rowHeight);
  verticalHeader()->setDefaultSectionSize(rowHeight);
  for (int row = 0; row < rowCount(); ++row) setRowHeight(row, rowHeight);
  for (std::size_t column = 0; column < columnWidths_.size(); ++column)
    setColumnWidth(static_cast<int>(column), Zoomed(columnWidths_[column], percent));
}

// Takes the column first, where Qt takes the row first. A cell that was never written, or lies
// outside the table, has no item and reads as empty.
std::string TStringGrid::Cells(int column, int row) const {
  const QTableWidgetItem* cell = item(row, column);
  return cell == nullptr ? std::string() : cell->text().toStdString();
}

// The item is made at the first write, without the editable flag, and belongs to the table from
// then on. Later writes change only its text, so the row's colour survives them. The cell must lie
// inside the table.
void TStringGrid::SetCells(int column, int row, std::string_view text) {
  QTableWidgetItem* cell = item(row, column);
  if (cell == nullptr) {
    cell = new QTableWidgetItem;
    cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    setItem(row, column, cell);
  }
  cell->setText(FromUtf8(text));
}

// Only cells that already have an item are coloured, so a new row's texts must be set before its
// colour. No colour means an empty brush, which brings back the grid's own background.
void TStringGrid::SetRowColor(int row, std::optional<TColor> color) {
  for (int column = 0; column < columnCount(); ++column) {
    QTableWidgetItem* cell = item(row, column);
    if (cell == nullptr) continue;
    cell->setBackground(color ? QBrush(ToQColor(*color)) : QBrush());
  }
}

// Replaces the selection with the row's first cell and scrolls it into view. A row outside the
// table is ignored.
void TStringGrid::SetRow(int row) {
  if (row < 0 || row >= rowCount()) return;
  setCurrentCell(row, 0, QItemSelectionModel::ClearAndSelect);
  scrollTo(model()->index(row, 0));
}

// The first column answers for the whole row, as SetRowColor paints its cells alike. The empty
// brush it sets for no colour comes back as nullopt.
std::optional<TColor> TStringGrid::RowColor(int row) const {
  const QTableWidgetItem* cell = item(row, 0);
  if (cell == nullptr || cell->background().style() == Qt::NoBrush) return std::nullopt;
  const QColor c = cell->background().color();
  return TColor{static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()), static_cast<uint8_t>(c.blue())};
}

// ---- form

// The area between the bars: its paint and its mouse events are the form's.
class TClientArea : public QWidget {
 public:
  explicit TClientArea(TForm* form) : QWidget(form), form_(form) { setAutoFillBackground(false); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    form_->PaintClient(painter);
  }
  void mousePressEvent(QMouseEvent* event) override {
    // The form's mouse handlers get coordinates at 100% and need not know the zoom.
    const QPoint at = form_->Unzoomed(event->position());
    form_->FormMouseDown(event->button(), event->modifiers(), at.x(), at.y());
  }
  // Qt sends a double click in place of the second press. Passed on as a press, it keeps quick
  // clicking from losing every other one, and each release still has its press.
  void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }
  void mouseMoveEvent(QMouseEvent* event) override {
    const QPoint at = form_->Unzoomed(event->position());
    form_->FormMouseMove(event->modifiers(), at.x(), at.y());
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    const QPoint at = form_->Unzoomed(event->position());
    form_->FormMouseUp(event->button(), event->modifiers(), at.x(), at.y());
  }
  void childEvent(QChildEvent* event) override {
    QWidget::childEvent(event);
    // Controls placed on the client area are its children and not the form's, so the form's own
    // childEvent does not see them.
    if (event->added()) form_->WatchKeysOf(event->child());
  }

 private:
  TForm* form_;
};

QFont ZoomedFont(int percent) {
  QFont font = WindowFont();
  font.setPixelSize(Zoomed(font.pixelSize(), percent));
  return font;
}

// The bars and the client area are plain children without a layout; PlaceBars puts them in place
// whenever the size or the fonts change.
TForm::TForm() : QWidget(nullptr) {
  menuBar_ = new QMenuBar(this);
  // Inside the window on every desktop, so the client area lies where it lies.
  menuBar_->setNativeMenuBar(false);
  client_ = new TClientArea(this);
  statusBar_ = new QStatusBar(this);
  statusBar_->setSizeGripEnabled(false);
  statusText_ = new QLabel(statusBar_);
  // Long texts are cut at the window's edge instead of widening it.
  statusText_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  statusText_->setObjectName(QStringLiteral("statusText"));
  statusBar_->addWidget(statusText_, 1);
}

QWidget* TForm::ClientArea() const { return client_; }

std::string TForm::Caption() const { return windowTitle().toStdString(); }

// The same text goes to the title bar and to the status bar.
void TForm::SetCaption(std::string_view caption) {
  setWindowTitle(FromUtf8(caption));
  statusText_->setText(FromUtf8(caption));
}

// Paints before it returns, whereas Invalidate only marks the area, and Qt joins several such
// marks into one paint.
void TForm::Repaint() { client_->repaint(); }

void TForm::Invalidate() { client_->update(); }

// Changes the fonts, the bars and the drawing scale but not the window's size. A SetClientSize
// called afterwards counts the bars at their new heights; called before, it would use the old
// ones.
void TForm::SetZoomPercent(int percent) {
  zoom_ = percent;
  const QFont font = ZoomedFont(percent);
  menuBar_->setFont(font);
  for (QMenu* menu : menuBar_->findChildren<QMenu*>()) menu->setFont(font);
  statusBar_->setFont(font);
  for (QWidget* child : statusBar_->findChildren<QWidget*>()) child->setFont(font);
  // The bars' heights follow their new fonts now, not at the next turn of the
  // event loop: the window's height is made of them.
  for (QWidget* child : statusBar_->findChildren<QWidget*>())
    QCoreApplication::sendPostedEvents(child, QEvent::LayoutRequest);
  // The status bar comes after its children, because its height is made of theirs.
  QCoreApplication::sendPostedEvents(statusBar_, QEvent::LayoutRequest);
  if (statusBar_->layout() != nullptr) statusBar_->layout()->invalidate();
  PlaceBars();
  client_->update();
}

int TForm::BarsHeight() const { return menuBar_->sizeHint().height() + statusBar_->sizeHint().height(); }

// The size is that of the area between the bars. With a menu bar of 22 pixels and a status bar of
// 20, a client area of 400 by 285 makes a window of 400 by 327.
void TForm::SetClientSize(int width, int height) {
  client_->resize(width, height);
  resize(width, height + BarsHeight());
  // Qt holds back the resize event of a hidden window until it is shown, so the bars are placed
  // here as well.
  PlaceBars();
}

// Moves the client area below the menu but leaves its size alone.
void TForm::PlaceBars() {
  const int menuHeight = menuBar_->sizeHint().height();
  menuBar_->setGeometry(0, 0, width(), menuHeight);
  client_->move(0, menuHeight);
  const int statusHeight = statusBar_->sizeHint().height();
  statusBar_->setGeometry(0, height() - statusHeight, width(), statusHeight);
}

void TForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlaceBars();
}

void TForm::KeepInside(const QRect& available) {
  const QRect frame = frameGeometry();
  if (available.isEmpty() || available.contains(frame)) return;
  // QRect::right() is the last pixel inside, hence the + 1. On a screen 1920 wide a frame of 400
  // at 1600 moves to 1919 + 1 - 400 = 1520. The left and top limits are applied last, so a window
  // larger than the screen keeps its top left corner in sight.
  int left = std::min(frame.left(), available.right() + 1 - frame.width());
  int top = std::min(frame.top(), available.bottom() + 1 - frame.height());
  left = std::max(left, available.left());
  top = std::max(top, available.top());
  move(left, top);
}

void TForm::PaintClient(QPainter& painter) {
  if (zoom_ != 100) painter.scale(zoom_ / 100.0, zoom_ / 100.0);
  // Made after the scaling, since the canvas looks at the painter's transformation once, in its
  // constructor, to choose how it draws lines.
  TCanvas canvas(painter, font());
  FormPaint(canvas);
  // Start-up may take a while: not before the window is on screen.
  if (!std::exchange(painted_, true)) QTimer::singleShot(0, this, [this] { StartUp(); });
}

void TForm::StartUp() {
  // The flag is set before FormActivate runs: that call may open a dialog, whose event loop could
  // let the other trigger's timer fire in the middle of it.
  if (std::exchange(startedUp_, true)) return;
  // What has been painted reaches the screen before anything slow runs.
  QGuiApplication::sync();
  FormActivate();
}

QPoint TForm::Unzoomed(QPointF position) const {
  // Pixels of the zoomed area map to the pixel of 100% they are drawn from.
  const QPoint at = position.toPoint();
  // Rounds down on both sides of zero. At 150% pixel 4 gives 400 / 150 = 2, and pixel -1 gives
  // -((100 + 149) / 150) = -1. Plain division would turn -1 into 0 and take a point outside the
  // area for one inside. Such points do come, as Qt keeps sending moves while a button is held.
  const int x = at.x() >= 0 ? at.x() * 100 / zoom_ : -((-at.x() * 100 + zoom_ - 1) / zoom_);
  const int y = at.y() >= 0 ? at.y() * 100 / zoom_ : -((-at.y() * 100 + zoom_ - 1) / zoom_);
  return {x, y};
}

void TForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (screen() != nullptr) KeepInside(screen()->availableGeometry());
  // Start-up waits for the first paint (a question asked before it would
  // appear before the window it belongs to), but not for ever: a window
  // shown where it is never exposed starts all the same.
  QTimer::singleShot(StartWithoutPaintMs, this, [this] { StartUp(); });
}

void TForm::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The event comes when the window loses activation too, hence isActiveWindow. Activations before
  // start-up are passed over, so the first FormActivate is always StartUp's.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && startedUp_) FormActivate();
}

// The event is accepted whatever FormClose does, so FormClose cannot keep the window open.
void TForm::closeEvent(QCloseEvent* event) {
  FormClose();
  event->accept();
}

void TForm::keyPressEvent(QKeyEvent* event) {
  if (FormKeyDown(LayoutIndependentKey(event->key()), event->modifiers())) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

// keyPreview_ is read when a child is added; setting it later does not reach children already
// there.
void TForm::WatchKeysOf(QObject* child) {
  // The menu bar's keys, when it has the focus, move through its menus.
  if (keyPreview_ && child->isWidgetType() && child != menuBar_) child->installEventFilter(this);
}

void TForm::childEvent(QChildEvent* event) {
  QWidget::childEvent(event);
  if (event->added()) WatchKeysOf(event->child());
}

// A key the form handles never reaches the control. A key it declines goes on to the control and,
// if ignored there, up to keyPressEvent, so FormKeyDown can be asked twice about the same press.
bool TForm::eventFilter(QObject* watched, QEvent* event) {
  // Dialogs are children too, but their keys are their own; so are the
  // menus' while one is open.
  const auto* control = qobject_cast<QWidget*>(watched);
  if (event->type() == QEvent::KeyPress && control != nullptr && control->window() == this) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (FormKeyDown(LayoutIndependentKey(key->key()), key->modifiers())) return true;
  }
  return QWidget::eventFilter(watched, event);
}

// Lets shortcuts work by the key's place when the Russian layout is on. Qt reports a Cyrillic
// letter as its capital's Unicode value: З stands at index 15 and becomes Key_A + 15, which is P.
// Any other key comes back unchanged.
int LayoutIndependentKey(int key) {
  // The Russian layout's letters, in the order of the Latin keys A..Z that carry them.
  static constexpr char16_t RussianOnLatin[26] = {
      u'Ф', u'И', u'С', u'В', u'У', u'А', u'П', u'Р', u'Ш', u'О', u'Л', u'Д', u'Ь',
      u'Т', u'Щ', u'З', u'Й', u'К', u'Ы', u'Е', u'Г', u'М', u'Ц', u'Ч', u'Н', u'Я',
  };
  for (int latin = 0; latin < 26; ++latin)
    if (key == static_cast<int>(RussianOnLatin[latin])) return Qt::Key_A + latin;
  return key;
}

// ---- dialogs

namespace {

// The zoom is taken from the window the parent sits in, so any control will do as parent. Without
// a parent, or in a window that is no TForm, it is 100.
int ZoomOf(const QWidget* parent) {
  const auto* form = parent == nullptr ? nullptr : dynamic_cast<const TForm*>(parent->window());
  return form == nullptr ? 100 : form->ZoomPercent();
}

// Dialogs are written as large as the window they belong to.
void FollowZoom(QWidget& dialog, const QWidget* parent) { dialog.setFont(ZoomedFont(ZoomOf(parent))); }

// Moves a window as little as needed to lie inside the screen's free area.
void KeepOnScreen(QWidget& window) {
  const QScreen* screen = window.screen();
  if (screen == nullptr) return;
  const QRect available = screen->availableGeometry();
  const QRect frame = window.frameGeometry();
  if (available.contains(frame)) return;
  int left = std::min(frame.left(), available.right() + 1 - frame.width());
  int top = std::min(frame.top(), available.bottom() + 1 - frame.height());
  window.move(std::max(left, available.left()), std::max(top, available.top()));
}

}  // namespace

bool ConfirmYesNo(QWidget* parent, std::string_view question, std::string_view detail) {
  return ConfirmYesNo(parent, DialogTitle().toStdString(), question, detail);
}

bool ConfirmYesNo(QWidget* parent, std::string_view title, std::string_view question, std::string_view detail) {
  // The hook is given the question alone, without the title or the detail.
  if (Hooks().confirm) return Hooks().confirm(question);
  QMessageBox box(QMessageBox::Question, FromUtf8(title), FromUtf8(question), QMessageBox::Yes | QMessageBox::No,
                  parent);
  FollowZoom(box, parent);
  if (!detail.empty()) box.setInformativeText(FromUtf8(detail));
  box.button(QMessageBox::Yes)->setText(QCoreApplication::translate("Dialogs", "Да"));
  box.button(QMessageBox::No)->setText(QCoreApplication::translate("Dialogs", "Нет"));
  box.setDefaultButton(QMessageBox::Yes);
  // Enter answers yes; Escape and closing the box answer no.
  box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

void ShowMessage(QWidget* parent, std::string_view text) { ShowMessage(parent, DialogTitle().toStdString(), text); }

void ShowMessage(QWidget* parent, std::string_view title, std::string_view text) {
  if (Hooks().message) {
    Hooks().message(text);
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, title.empty() ? DialogTitle() : FromUtf8(title), FromUtf8(text), QMessageBox::Ok,
                  parent);
  FollowZoom(box, parent);
  box.exec();
}

void ShowText(QWidget* parent, std::string_view title, std::string_view text) {
  if (Hooks().text) {
    Hooks().text(title, text);
    return;
  }
  // Built on the stack, the dialog takes its widgets with it when the function returns after exec.
  QDialog dialog(parent);
  FollowZoom(dialog, parent);
  dialog.setWindowTitle(FromUtf8(title));
  auto* layout = new QVBoxLayout(&dialog);
  auto* view = new QPlainTextEdit(&dialog);
  view->setReadOnly(true);
  view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  view->setLineWrapMode(QPlainTextEdit::NoWrap);
  view->setPlainText(FromUtf8(text));
  // Tab stops are eight digits wide, measured in the view's font after FollowZoom has set it, so
  // columns grow with the zoom.
  view->setTabStopDistance(QFontMetrics(view->font()).horizontalAdvance(QStringLiteral("00000000")));
  layout->addWidget(view);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
  buttons->button(QDialogButtonBox::Close)->setText(QCoreApplication::translate("Dialogs", "Закрыть"));
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  dialog.resize(Zoomed(240, ZoomOf(parent)), Zoomed(360, ZoomOf(parent)));
  dialog.exec();
}

// Unlike the other dialogs this one does not block: it is shown beside the window, and a second
// call finds it by its object name and fills it anew. The parent must not be null, as it is
// searched and asked for its screen.
void ShowHelpWindow(QWidget* parent, std::string_view title, std::string_view html, int zoomPercent) {
  if (Hooks().text) {
    Hooks().text(title, html);
    return;
  }
  const QString name = QStringLiteral("help");
  auto* dialog = parent->findChild<QDialog*>(name, Qt::FindDirectChildrenOnly);
  if (dialog == nullptr) {
    dialog = new QDialog(parent);
    dialog->setObjectName(name);
    auto* layout = new QVBoxLayout(dialog);
    auto* view = new QTextBrowser(dialog);
    view->setOpenLinks(false);
    layout->addWidget(view);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    buttons->button(QDialogButtonBox::Close)->setText(QCoreApplication::translate("Dialogs", "Закрыть"));
    // Closing only hides the dialog, which stays the parent's child and is found again by the next
    // call.
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
    layout->addWidget(buttons);
  }
  dialog->setWindowTitle(FromUtf8(title));
  QFont font = WindowFont();
  font.setPixelSize(Zoomed(13, zoomPercent));
  // Set at each call and not just at creation, as the zoom may have changed since.
  dialog->setFont(font);
  dialog->findChild<QTextBrowser*>()->setHtml(FromUtf8(html));
  // As large as the zoom asks, as far as the screen allows: the text scrolls.
  QSize size(Zoomed(520, zoomPercent), Zoomed(620, zoomPercent));
  if (const QScreen* screen = parent->screen()) {
    constexpr int FrameAllowance = 48;  // the title bar and borders the desktop adds
    const QRect available = screen->availableGeometry();
    // A wanted size of 1040 by 1240 on a free area of 1366 by 768 becomes 1040 by 720.
    size = size.boundedTo(QSize(available.width() - FrameAllowance, available.height() - FrameAllowance));
  }
  dialog->resize(size);
  dialog->show();
  // Comes after show, because the desktop's frame is not part of frameGeometry before that.
  KeepOnScreen(*dialog);
  dialog->raise();
  dialog->activateWindow();
}

TNumberAndChoiceDialog::TNumberAndChoiceDialog(QWidget* parent, std::string_view title, std::string_view numberLabel,
                                               int min, int max, std::string_view choiceLabel,
                                               const std::vector<std::string>& choices, NumberAndChoice shown)
    : QDialog(parent) {
  FollowZoom(*this, parent);
  setWindowTitle(FromUtf8(title));
  number_ = new QSpinBox(this);
  number_->setRange(min, max);
  // A number outside the range, such as an outdated remembered one, is moved to the nearest limit.
  // std::clamp needs min to be no greater than max.
  number_->setValue(std::clamp(shown.number, min, max));
  choice_ = new QComboBox(this);
  for (const std::string& text : choices) choice_->addItem(FromUtf8(text));
  // An index outside the list is ignored, and the first choice stays selected.
  if (shown.choice >= 0 && shown.choice < choice_->count()) choice_->setCurrentIndex(shown.choice);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QCoreApplication::translate("Dialogs", "ОК"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QCoreApplication::translate("Dialogs", "Отмена"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* form = new QFormLayout;
  form->addRow(FromUtf8(numberLabel), number_);
  form->addRow(FromUtf8(choiceLabel), choice_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  number_->setFocus();
  // With the number selected, typing replaces it at once.
  number_->selectAll();
}

// The choice is an index into the list given to the constructor, or -1 when that list was empty.
NumberAndChoice TNumberAndChoiceDialog::Answer() const { return {number_->value(), choice_->currentIndex()}; }

std::optional<NumberAndChoice> AskNumberAndChoice(QWidget* parent, std::string_view title, std::string_view numberLabel,
                                                  int min, int max, std::string_view choiceLabel,
                                                  const std::vector<std::string>& choices, NumberAndChoice shown) {
  if (Hooks().askNumberAndChoice) return Hooks().askNumberAndChoice(numberLabel, min, max, shown);
  TNumberAndChoiceDialog dialog(parent, title, numberLabel, min, max, choiceLabel, choices, shown);
  // Cancel, Escape and closing the dialog all give nullopt, so a caller can tell them from an
  // answer left unchanged.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Answer();
}

// Returns the index of the pressed button in the order given. Enter presses the first and Escape
// the last, so the answer that changes nothing belongs at the end.
int AskChoice(QWidget* parent, std::string_view title, std::string_view text,
              std::initializer_list<std::string_view> buttons) {
  if (Hooks().choice) return Hooks().choice(title, text);
  QMessageBox box(QMessageBox::NoIcon, FromUtf8(title), FromUtf8(text), QMessageBox::NoButton, parent);
  FollowZoom(box, parent);
  std::vector<QPushButton*> added;
  for (std::string_view label : buttons) added.push_back(box.addButton(FromUtf8(label), QMessageBox::AcceptRole));
  if (!added.empty()) {
    box.setDefaultButton(added.front());
    box.setEscapeButton(added.back());
  }
  box.exec();
  const auto chosen = std::find(added.begin(), added.end(), box.clickedButton());
  // With an empty list Qt adds an OK button of its own, which is not in added, so the result is
  // -1.
  return chosen == added.end() ? -1 : static_cast<int>(chosen - added.begin());
}

void SetClipboardText(std::string_view text) { QGuiApplication::clipboard()->setText(FromUtf8(text)); }

std::string ClipboardText() { return QGuiApplication::clipboard()->text().toStdString(); }

// Qt keeps override cursors on a stack, so these objects may be nested. The destructor takes back
// its own entry on every way out of the scope, exceptions included.
TBusyCursor::TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

TBusyCursor::~TBusyCursor() { QApplication::restoreOverrideCursor(); }

void Beep() {
  if (Hooks().beep) {
    Hooks().beep();
    return;
  }
  QApplication::beep();
}

// Replaces the whole set, so a hook left empty brings the real dialog back.
void SetDialogHooks(DialogHooks hooks) { Hooks() = std::move(hooks); }

}  // namespace zv::ui
