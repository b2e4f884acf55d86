#pragma once

#include <QObject>

class FormControls;
class QWidget;
struct ProgramState;

// The behaviour of the main window's parameter form beside the interface baud rate: the
// editor of every numeric box, the Control-key flag with the MAC label's Control-click, the
// colours of the encryption key and the range hints.
class ParameterForm : public QObject
{
    Q_OBJECT

public:
    // window is the main window whose keys the Control-key flag follows; the form's objects
    // live as its children.
    ParameterForm(const FormControls& form, const ProgramState& state, QWidget* window);
};
