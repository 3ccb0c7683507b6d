// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/eliding_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <cmath>

namespace zv::ui {

namespace {

// margin() is counted on both sides: contents margins of 1 and 1 with a margin() of 3 take 8
// pixels from the width.
int HorizontalMargins(const QLabel& label) {
  const QMargins margins = label.contentsMargins();
  return margins.left() + margins.right() + 2 * label.margin();
}

}  // namespace

// A text that fits comes back unchanged, and Elided() relies on this when it compares the two.
QString TElidingLabel::ShownText() const {
  const int room = width() - HorizontalMargins(*this);
  return fontMetrics().elidedText(text(), Qt::ElideRight, room);
}

int TElidingLabel::WholeWidth() const {
  // Rounded up: the text's advance has fractions, and elidedText() cuts a
  // text whose advance exceeds the width by any fraction.
  return static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))) + HorizontalMargins(*this);
}

// The width alone is narrowed; the height stays the one QLabel asks for.
QSize TElidingLabel::minimumSizeHint() const {
  return {fontMetrics().horizontalAdvance(QStringLiteral("…")) + HorizontalMargins(*this),
          QLabel::minimumSizeHint().height()};
}

void TElidingLabel::paintEvent(QPaintEvent* event) {
  UpdateToolTip();
  if (!Elided()) return QLabel::paintEvent(event);
  QPainter painter(this);
  const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  style()->drawItemText(&painter, room, QStyle::visualAlignment(layoutDirection(), alignment()), palette(), isEnabled(),
                        ShownText(), foregroundRole());
}

void TElidingLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  UpdateToolTip();
}

// Another font changes the text's advance without any resize, so the tooltip has to be checked
// here too.
void TElidingLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) UpdateToolTip();
}

// Setting a tooltip sends the widget an event even when the tip is the same, and this runs on
// painting, hence the comparison first.
void TElidingLabel::UpdateToolTip() {
  const QString tip = Elided() ? text() : QString();
  if (toolTip() != tip) setToolTip(tip);
}

}  // namespace zv::ui
