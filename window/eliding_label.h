// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A one-line label that may be given less room than its text needs: it then
// shows the text cut with "…" at the end, and the whole text as its tooltip.
// text() is always the whole text.

#include <QLabel>
#include <QString>

namespace zv::ui {

class TElidingLabel : public QLabel {
 public:
  explicit TElidingLabel(QWidget* parent = nullptr) : QLabel(parent) {}
  TElidingLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

  // What the label shows at its present width.
  QString ShownText() const;
  // True when the whole text does not fit.
  bool Elided() const { return ShownText() != text(); }
  // The width the whole text needs, margins included.
  int WholeWidth() const;
  // As narrow as "…": layouts may give it less than its text.
  QSize minimumSizeHint() const override;
  // The tooltip is kept by painting and resizing; after a setText(), this
  // keeps it at once.
  void UpdateToolTip();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
};

}  // namespace zv::ui
