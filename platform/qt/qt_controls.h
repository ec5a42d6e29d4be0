// Qt widgets for the layer's standard controls, and the one-way copy of a control's state
// (ControlState) into its widget. Which widget stands for which control:
//   EDIT -> QLineEdit (QPlainTextEdit for ES_MULTILINE), STATIC -> QLabel (a frame for the
//   rectangle styles), BUTTON -> QPushButton, QCheckBox, QRadioButton or QGroupBox by its
//   style, LISTBOX -> QListWidget, COMBOBOX -> QComboBox (editable unless CBS_DROPDOWNLIST)
//   or, for CBS_SIMPLE, SimpleComboBox (its list always shown), SCROLLBAR -> QScrollBar.
// The copy never emits the widgets' change signals, so showing the layer's state cannot be
// mistaken for user input. Owner-drawn styles get the plain widget of their class.
// Deliberately left out: the controls' behaviour (the layer has it) and custom control classes.
#pragma once
#include "platform/controls.h"

#include <QString>

class QWidget;

namespace platform::qt {

QWidget* CreateControlWidget(ControlKind kind, DWORD style, QWidget* parent);
void ApplyControlState(QWidget* widget, const ControlState& state);

// Button texts use '&' for mnemonics like Qt; static texts show '&' only with SS_NOPREFIX.
QString ControlText(const std::string& text);

}  // namespace platform::qt
