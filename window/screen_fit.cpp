// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/screen_fit.h"

#include <QAction>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "window/platform.h"

namespace zv::ui {

namespace {

int LineHeight(int percent) { return QFontMetrics(ZoomedFont(percent)).height(); }

// Follows the screen of one window; a child of it, gone with it.
class TScreenWatcher : public QObject {
 public:
  // The window is the parent and so deletes the watcher. Watching starts from the Show event,
  // because a widget may have no native window handle before that.
  TScreenWatcher(QWidget& window, std::function<void()> changed, bool whenShown)
      : QObject(&window), window_(window), changed_(std::move(changed)), whenShown_(whenShown) {
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_ && event->type() == QEvent::Show) {
      Follow();
      if (whenShown_) changed_();
    }
    // The event is only observed; returning true would keep it from the window.
    return false;
  }

 private:
  void Follow() {
    QWindow* handle = window_.windowHandle();
    if (handle == nullptr) return;
    // Connected once per handle: repeated shows would otherwise stack connections and call
    // changed_ several times for one move.
    if (handle != handle_) {
      handle_ = handle;
      connect(handle, &QWindow::screenChanged, this, [this] {
        FollowScreen();
        changed_();
      });
    }
    FollowScreen();
  }

  void FollowScreen() {
    QScreen* screen = handle_ == nullptr ? nullptr : handle_->screen();
    if (screen == screen_) return;
    // Drops the old screen's signals, so only the screen the window is on now reports changes. The
    // early return above likewise prevents double connections.
    if (screen_ != nullptr) disconnect(screen_, nullptr, this, nullptr);
    screen_ = screen;
    if (screen == nullptr) return;
    connect(screen, &QScreen::availableGeometryChanged, this, [this] { changed_(); });
    connect(screen, &QScreen::logicalDotsPerInchChanged, this, [this] { changed_(); });
  }

  QWidget& window_;
  std::function<void()> changed_;
  bool whenShown_;
  QPointer<QWindow> handle_;
  QPointer<QScreen> screen_;
};

}  // namespace

// Before the window is framed both geometries agree and the difference is 0, so the assumed frame
// stands. The larger value is taken in each direction: a measured 10 x 60 gives 16 x 60.
QSize FrameAround(const QWidget& window) {
  const QSize measured = window.frameGeometry().size() - window.geometry().size();
  return measured.expandedTo(AssumedFrame);
}

QRect AvailableArea(const QWidget& window) {
  const QScreen* screen = window.screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  return screen == nullptr ? QRect() : screen->availableGeometry();
}

bool ZoomFits(const TForm& form, QSize clientAt100, int percent) {
  const QRect available = AvailableArea(form);
  if (available.isEmpty()) return true;
  // BarsHeight is for the present zoom, so each of the two bars is corrected by the change in line
  // height. If a line grows from 13 to 26 pixels, 26 are added; at the present zoom nothing is.
  const int bars = form.BarsHeight() + 2 * (LineHeight(percent) - LineHeight(form.ZoomPercent()));
  const QSize frame = FrameAround(form);
  return Zoomed(clientAt100.width(), percent) + frame.width() <= available.width() &&
         Zoomed(clientAt100.height(), percent) + bars + frame.height() <= available.height();
}

// steps must not be empty and must ascend, since the last fitting one wins. With 100, 125, 150,
// 200 and wanted 150, if 150 is too large the result is 125.
int LargestFittingZoom(const TForm& form, QSize clientAt100, std::span<const int> steps, int wanted) {
  int fitting = steps.front();
  for (const int step : steps)
    if (step <= wanted && ZoomFits(form, clientAt100, step)) fitting = step;
  return fitting;
}

void WatchScreen(QWidget& window, std::function<void()> changed, bool whenShown) {
  new TScreenWatcher(window, std::move(changed), whenShown);
}

void GreyZoomSteps(const TForm& form, QSize clientAt100, const std::vector<std::pair<int, QAction*>>& steps) {
  for (const auto& [percent, action] : steps) action->setEnabled(ZoomFits(form, clientAt100, percent));
}

void KeepZoomStepsOnScreen(TForm& form, QSize clientAt100, const std::vector<std::pair<int, QAction*>>& steps,
                           std::function<void(int percent)> shrinkTo) {
  // form and steps are held by reference and used long after this function returns, so both must
  // outlive the watchers.
  const auto grey = [&form, clientAt100, &steps] { GreyZoomSteps(form, clientAt100, steps); };
  const auto follow = [&form, clientAt100, &steps, grey, shrinkTo = std::move(shrinkTo)] {
    grey();
    std::vector<int> percents;
    for (const auto& step : steps) percents.push_back(step.first);
    // The emptiness check protects LargestFittingZoom, which reads the first step unconditionally.
    if (!percents.empty() && !ZoomFits(form, clientAt100, form.ZoomPercent()))
      shrinkTo(LargestFittingZoom(form, clientAt100, percents, form.ZoomPercent()));
  };
  // Two watchers, because showing the window should only refresh the entries, while a change of
  // screen may also shrink the zoom.
  WatchScreen(form, grey, true);
  WatchScreen(form, follow, false);
  grey();
}

void FitToScreen(QWidget& window, QSize wanted) {
  const QRect available = AvailableArea(window);
  QSize size = wanted;
  // resize sets the size without the frame, so the frame is taken off the available area first.
  if (!available.isEmpty()) size = size.boundedTo(available.size() - FrameAround(window));
  window.resize(size);
  if (available.isEmpty()) return;
  const QRect frame = window.frameGeometry();
  if (available.contains(frame)) return;
  // QRect::right() is the last pixel inside, hence the + 1: in an area from 0 to 999, a frame 300
  // wide may start at 700 at most.
  const int left = std::min(frame.left(), available.right() + 1 - frame.width());
  const int top = std::min(frame.top(), available.bottom() + 1 - frame.height());
  // The lower bound is applied last, so a frame larger than the area ends at its top-left corner.
  // move places the frame's corner, matching the coordinates computed here.
  window.move(std::max(left, available.left()), std::max(top, available.top()));
}

}  // namespace zv::ui
