/*
 * Starts qdm-radio-sim with its EEPROM in a file of a temporary directory and reads the device
 * path from its first output line. That path is then offered as a port directory or as a settings
 * entry. start() always stops a previous run first, so one fixture can be restarted with other
 * options; eeprom() reads back the file the simulator saves.
 */
#include "support/radio_sim_fixture.h"

#include <QFile>
#include <QSettings>

#include "eeprom_file.h"
#include "simulated_radio.h"

namespace {
constexpr int StartTimeoutMs = 10000;
}

RadioSimFixture::RadioSimFixture()
{
    m_process.setProgram(QStringLiteral(QDM_RADIO_SIM));
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
}

RadioSimFixture::~RadioSimFixture()
{
    stop();
}

QString RadioSimFixture::eepromPath() const
{
    return m_dir.filePath(QStringLiteral("radio.ee"));
}

QByteArray RadioSimFixture::factoryEeprom()
{
    return SimulatedRadio::factoryEeprom();
}

bool RadioSimFixture::start(const QStringList& options, const QByteArray& eeprom)
{
    stop();
    m_failure.clear();
    if (!m_dir.isValid()) {
        m_failure = QStringLiteral("no temporary directory");
        return false;
    }
    // A file left by an earlier start is removed, so an empty `eeprom` really starts from the
    // simulator's own image.
    QFile::remove(eepromPath());
    if (!eeprom.isEmpty() && !EepromFile::write(eepromPath(), eeprom, &m_failure))
        return false;

    m_process.setArguments(
        QStringList{QStringLiteral("--eeprom"), eepromPath(), QStringLiteral("--save")} + options);
    m_process.start();
    // The first line is the device; the simulator flushes it before serving. No window lives
    // here, so a bounded blocking wait is fine.
    while (!m_process.canReadLine()) {
        // Each wait is bounded by ten seconds, but the loop goes on while output keeps arriving
        // without a whole line.
        if (!m_process.waitForReadyRead(StartTimeoutMs)) {
            m_failure = QStringLiteral("qdm-radio-sim did not start: %1 %2")
                            .arg(m_process.errorString(),
                                 QString::fromLocal8Bit(m_process.readAllStandardError()));
            stop();
            return false;
        }
    }
    m_device = QString::fromLocal8Bit(m_process.readLine().trimmed());
    // An empty first line returns false while failure() stays empty.
    return !m_device.isEmpty();
}

void RadioSimFixture::stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        // Terminates first and kills only when the simulator has not ended within five seconds.
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    m_device.clear();
}

QByteArray RadioSimFixture::eeprom() const
{
    QString error;
    // An unreadable file gives an empty array, and the error text is discarded.
    return EepromFile::read(eepromPath(), &error).value_or(QByteArray());
}

PortDirectory RadioSimFixture::portDirectory(int number) const
{
    return PortDirectory::build({}, {{number, m_device}}, PortDirectory::Naming::Discovered);
}

void RadioSimFixture::pointSettingsAt(const QString& applicationName, int number) const
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QDM"),
                    applicationName);
    // The value lands under Ports/COM<number>, e.g. Ports/COM1; sync() writes it out at once so a
    // separately created settings object reads it.
    store.setValue(QStringLiteral("Ports/COM%1").arg(number), m_device);
    store.sync();
}
