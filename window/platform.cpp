#include "window/platform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QStyleFactory>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <utility>

namespace zv::ui {

namespace {

DialogHooks& Hooks() {
  static DialogHooks hooks;
  return hooks;
}

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QColor ToQColor(TColor c) { return QColor(c.r, c.g, c.b); }

const QString& DialogTitle() {
  static const QString title = QString::fromUtf8("Зорвентала");
  return title;
}

}  // namespace

void PrepareBeforeApplication() {
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  qunsetenv("QT_SCALE_FACTOR");
  qunsetenv("QT_SCREEN_SCALE_FACTORS");
  qunsetenv("QT_AUTO_SCREEN_SCALE_FACTOR");
  qputenv("QT_FONT_DPI", "96");
}

void ConfigureApplication(QApplication& app) {
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) app.setStyle(fusion);
  app.setFont(WindowFont());
  app.setApplicationName(DialogTitle());
}

TColor ButtonFaceColor() {
  const QColor c = QApplication::palette().color(QPalette::Active, QPalette::Button);
  return {static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()), static_cast<uint8_t>(c.blue())};
}

QFont WindowFont() {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(11);
  return font;
}

// ---- canvas

TCanvas::TCanvas(QPainter& painter, const QFont& font) : painter_(painter), font_(font) {
  painter_.setRenderHint(QPainter::Antialiasing, false);
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  if (x2 <= x1 || y2 <= y1) return;
  painter_.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), ToQColor(pen_));
  if (x2 - x1 > 2 && y2 - y1 > 2) painter_.fillRect(QRect(x1 + 1, y1 + 1, x2 - x1 - 2, y2 - y1 - 2), ToQColor(brush_));
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  if (x2 <= x1 || y2 <= y1) return;
  QPen pen(ToQColor(pen_));
  pen.setWidth(1);
  pen.setCosmetic(true);
  painter_.save();
  painter_.setPen(pen);
  painter_.setBrush(ToQColor(brush_));
  // A stroked QRect covers one pixel more than its size in each direction.
  painter_.drawEllipse(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
  painter_.restore();
}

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

void TCanvas::Polyline(std::initializer_list<TPoint> points) {
  const TPoint* previous = nullptr;
  for (const TPoint& point : points) {
    if (previous != nullptr) {
      if (previous->x == point.x || previous->y == point.y) {
        HorizontalOrVerticalLine(*previous, point);
      } else {
        QPen pen(ToQColor(pen_));
        pen.setWidth(1);
        pen.setCosmetic(true);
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

void TCanvas::TextOut(int x, int y, std::string_view text) {
  const QString qtext = FromUtf8(text);
  const QFontMetrics metrics(font_);
  painter_.fillRect(QRect(x, y, metrics.horizontalAdvance(qtext), metrics.height()), ToQColor(brush_));
  painter_.save();
  painter_.setFont(font_);
  painter_.setPen(ToQColor(fontColor_));
  painter_.drawText(QPoint(x, y + metrics.ascent()), qtext);
  painter_.restore();
}

// ---- grid

TStringGrid::TStringGrid(QWidget* parent, const Layout& layout) : QTableWidget(parent) {
  setGeometry(layout.left, layout.top, layout.width, layout.height);
  setColumnCount(static_cast<int>(layout.columnWidths.size()));
  setRowCount(layout.rowCount);
  horizontalHeader()->hide();
  verticalHeader()->hide();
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
}

std::string TStringGrid::Cells(int column, int row) const {
  const QTableWidgetItem* cell = item(row, column);
  return cell == nullptr ? std::string() : cell->text().toStdString();
}

void TStringGrid::SetCells(int column, int row, std::string_view text) {
  QTableWidgetItem* cell = item(row, column);
  if (cell == nullptr) {
    cell = new QTableWidgetItem;
    cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    setItem(row, column, cell);
  }
  cell->setText(FromUtf8(text));
}

// ---- form

TForm::TForm() : QWidget(nullptr) {}

std::string TForm::Caption() const { return windowTitle().toStdString(); }

void TForm::SetCaption(std::string_view caption) { setWindowTitle(FromUtf8(caption)); }

void TForm::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  TCanvas canvas(painter, font());
  FormPaint(canvas);
}

void TForm::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  FormMouseDown(event->button(), event->modifiers(), at.x(), at.y());
}

void TForm::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void TForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Once the window is on screen: a question asked from here would otherwise
  // appear before the window it belongs to.
  if (!std::exchange(activationPosted_, true)) QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void TForm::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && activationPosted_) FormActivate();
}

void TForm::closeEvent(QCloseEvent* event) {
  FormClose();
  event->accept();
}

// ---- dialogs

bool ConfirmYesNo(QWidget* parent, std::string_view question) {
  if (Hooks().confirm) return Hooks().confirm(question);
  QMessageBox box(QMessageBox::Question, DialogTitle(), FromUtf8(question), QMessageBox::Yes | QMessageBox::No, parent);
  box.button(QMessageBox::Yes)->setText(QString::fromUtf8("Да"));
  box.button(QMessageBox::No)->setText(QString::fromUtf8("Нет"));
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

void ShowMessage(QWidget* parent, std::string_view text) {
  if (Hooks().message) {
    Hooks().message(text);
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, DialogTitle(), FromUtf8(text), QMessageBox::Ok, parent);
  box.exec();
}

void Beep() {
  if (Hooks().beep) {
    Hooks().beep();
    return;
  }
  QApplication::beep();
}

void ProcessMessages() { QCoreApplication::processEvents(); }

void SetDialogHooks(DialogHooks hooks) { Hooks() = std::move(hooks); }

}  // namespace zv::ui
