// The widget for a CBS_SIMPLE combo box: an edit field with the list always shown below it,
// filling the control's whole window as the layer's simple combo box does. QComboBox can only
// drop its list on request, which left the list's area of such a control empty.
// Deliberately left out: the control's behaviour (the layer's combo box has it; this widget
// only shows its state and hands clicks back) and owner drawing.
#pragma once
#include <QWidget>

class QLineEdit;
class QListWidget;

namespace platform::qt {

class SimpleComboBox : public QWidget {
  Q_OBJECT
 public:
  explicit SimpleComboBox(QWidget* parent = nullptr);
  QLineEdit* lineEdit() const { return edit_; }
  QListWidget* list() const { return list_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLineEdit* edit_ = nullptr;
  QListWidget* list_ = nullptr;
};

}  // namespace platform::qt
