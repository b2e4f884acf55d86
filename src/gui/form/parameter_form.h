#pragma once

#include <QObject>

class QWidget;
struct ProgramState;
namespace Ui {
class MainWindow;
}

// The behaviour of the main window's parameter form beside the interface baud rate: the
// editor of every numeric box, the Control-key flag with the MAC label's Control-click, the
// colours of the encryption key and the range hints.
class ParameterForm : public QObject
{
    Q_OBJECT

public:
    // window is the main window whose keys the Control-key flag follows; the form's objects
    // live as its children.
    ParameterForm(Ui::MainWindow& ui, const ProgramState& state, QWidget* window);
};
