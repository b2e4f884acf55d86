#pragma once

#include <QCoreApplication>

class ParameterImage;
class QWidget;
struct ProgramState;
namespace Ui {
class MainWindow;
}

// Shows the parameter image in the main window's form: every parameter field, check box and
// list, and the firmware, MAC and RF-delivery captions. It reads the image and never changes
// it.
//
// The steps run in a fixed order, because two controls react to being set (the data-encryption
// box recolours the key, the interface baud-rate list recomputes the divisor and the time-out)
// and later steps overwrite what that reaction put into other fields.
class FormDecoder
{
    Q_DECLARE_TR_FUNCTIONS(FormDecoder)

public:
    FormDecoder(Ui::MainWindow& ui, const ParameterImage& image, const ProgramState& state,
                QWidget* messageParent);

    // True when every step ran. Otherwise the step that met a value it cannot show, and every
    // step after it, left their controls as they were, and the invalid-values message has
    // been shown; the callers go on as after a successful decode.
    bool decode();

    // The rate whose minimum the image's interface time-out was raised to, as the list shows
    // it; empty when the field shows the image's own time-out.
    [[nodiscard]] const QString& raisedTimeoutRate() const { return m_raisedFor; }

private:
    bool role();
    bool encryption();
    bool firmware();
    bool macAddress();
    bool interfaceTimeout();
    bool baudRate();
    bool timeoutForRate();
    bool channelAndSystem();
    bool key();
    bool znMode();
    bool nodeNumber();
    bool retries();
    bool optionsB();
    bool modeBytes();
    bool divisor();
    bool destination();
    bool delivery();

    // An entry as the fields show it: decimal, or empty while the entry is unset.
    [[nodiscard]] QString decimalText(int address) const;

    Ui::MainWindow& m_ui;
    const ParameterImage& m_image;
    const ProgramState& m_state;
    QWidget* m_messageParent;
    QString m_raisedFor;
};
