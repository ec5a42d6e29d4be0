// Simple combo box layout: the edit field keeps its natural height at the top and the list
// takes the rest, so a tall control shows as many items as its window has room for.
// Deliberately left out: a gap between field and list (the original had none).
#include "platform/qt/qt_simplecombo.h"

#include <QLineEdit>
#include <QListWidget>
#include <QResizeEvent>

#include <algorithm>

namespace platform::qt {

SimpleComboBox::SimpleComboBox(QWidget* parent) : QWidget(parent) {
  edit_ = new QLineEdit(this);
  list_ = new QListWidget(this);
  list_->setUniformItemSizes(true);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  setFocusProxy(edit_);
}

void SimpleComboBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int editHeight = std::min(height(), edit_->sizeHint().height());
  edit_->setGeometry(0, 0, width(), editHeight);
  list_->setGeometry(0, editHeight, width(), std::max(0, height() - editHeight));
  list_->setVisible(height() > editHeight);
}

}  // namespace platform::qt
