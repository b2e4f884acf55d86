#pragma once

#include <QObject>

class AppSettings;
class QCheckBox;
class QComboBox;
class QTimer;
class SerialLink;
struct ProgramState;

// The "PC Settings" frame: which port, at what rate and parity, and whether the radio network
// is point-to-point or point-to-multipoint.
//
// apply() turns the panel into the line settings of the serial link and into Multi_Build,
// stores the choices, lowers RTS and sets the exchange time-out to 3000 ms. It runs on every
// change of the port list, the baud-rate list, Check1 and Combo2 (also when the program makes
// the change) and at each activation of the window, but does nothing before the first
// activation: the selections that loading the stored settings makes change nothing.
// Nothing is sent and no port is opened here; an open port keeps its settings until it is
// next opened.
class PcSettingsPanel : public QObject
{
    Q_OBJECT

public:
    static constexpr int ExchangeTimeoutMs = 3000;

    struct Controls
    {
        QComboBox& port;   // Settings_Port_Box2: entry i is port number i + 1
        QComboBox& baud;   // Settings_Baud_Box2: "1200" .. "115200"
        QCheckBox& check1; // mark parity
        QComboBox& combo2; // 0 "Point-to-Point", 1 "Point-to-Multipoint"
    };

    PcSettingsPanel(Controls controls, ProgramState& state, AppSettings& settings, SerialLink& link,
                    QTimer& timer3, QObject* parent = nullptr);

    void apply();

private:
    Controls m_controls;
    ProgramState& m_state;
    AppSettings& m_settings;
    SerialLink& m_link;
    QTimer& m_timer3;
};
