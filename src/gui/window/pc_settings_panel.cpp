/*
 * Connects the four PC-settings controls to apply(). apply() copies their state into the serial
 * link's line settings and ProgramState::multiBuild, stores the selections, lowers RTS and sets
 * the exchange timer's interval. Each step works on whatever the controls show at that moment.
 */
#include "gui/window/pc_settings_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTimer>

#include "link/serial_link.h"
#include "core/settings/app_settings.h"
#include "gui/window/program_state.h"

PcSettingsPanel::PcSettingsPanel(Controls controls, ProgramState& state, AppSettings& settings,
                                 SerialLink& link, QTimer& timer3, QObject* parent)
    : QObject(parent), m_controls(controls), m_state(state), m_settings(settings), m_link(link),
      m_timer3(timer3)
{
    for (QComboBox* list : {&m_controls.port, &m_controls.baud, &m_controls.combo2})
        connect(list, &QComboBox::currentIndexChanged, this, &PcSettingsPanel::apply);
    connect(&m_controls.check1, &QCheckBox::toggled, this, &PcSettingsPanel::apply);
}

void PcSettingsPanel::apply()
{
    if (!m_state.settingsReady)
        return;

    // No selection counts as point-to-multipoint, as the stored default does.
    m_state.multiBuild = m_controls.combo2.currentIndex() != 0;

    // Starts from the link's current settings, so any field not set below keeps its value.
    PortSettings settings = m_link.settings();
    // The entry's position, not its text, is the port number: discovery rewrites the texts.
    settings.portNumber = m_controls.port.currentIndex() + 1;
    bool isNumber = false;
    const int baud = m_controls.baud.currentText().toInt(&isNumber, 10);
    if (isNumber && baud > 0) // an empty list keeps the rate it had
        settings.baudRate = baud;
    // A checked Check1 gives mark parity 'M', otherwise 'N'. The frame is always 8 data bits and 1
    // stop bit.
    settings.parity = m_controls.check1.isChecked() ? QLatin1Char('M') : QLatin1Char('N');
    settings.dataBits = 8;
    settings.stopBits = 1.0f;
    m_link.setSettings(settings);

    // The stored values are list positions (port, baud) and 0/1 flags. sync() runs only when
    // savePcSettings returns true.
    if (m_settings.savePcSettings(m_controls.port.currentIndex(), m_controls.baud.currentIndex(),
                                  m_controls.check1.isChecked() ? 1 : 0, m_state.multiBuild))
        m_settings.sync();

    m_link.setRts(false);
    // Only the interval is set here; nothing in apply() starts the timer.
    m_timer3.setInterval(ExchangeTimeoutMs);
}
