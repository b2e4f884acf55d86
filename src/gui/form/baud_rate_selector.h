#pragma once

#include <QObject>

class QComboBox;
class QLineEdit;
class QWidget;
struct ProgramState;

// The selection handler of the interface baud-rate list (KV_Baud_Comb_Box). Whenever the
// selection changes, by the user or by the program, it works out the radio's divisor for
// the chosen rate and puts it into KV_BaudBox0, and sets the interface-timeout minimum and
// InterfaceTimeout_Box from the rate the radio can actually reach.
class BaudRateSelector : public QObject
{
    Q_OBJECT

public:
    BaudRateSelector(QComboBox& rates, QComboBox& divisorBox, QLineEdit& timeoutBox,
                     ProgramState& state, QWidget* messageParent, QObject* parent = nullptr);

    [[nodiscard]] bool isBusy() const { return m_busy; }

private:
    void onSelectionChanged(int index);
    void handle(int index);

    QComboBox& m_rates;
    QComboBox& m_divisorBox;
    QLineEdit& m_timeoutBox;
    ProgramState& m_state;
    QWidget* m_messageParent;
    // A selection change that arrives while the handler runs (a message box is open, or the
    // handler removes the extra entry) is ignored.
    bool m_busy = false;
};
