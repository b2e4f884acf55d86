#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "link/port_directory.h"

// A simulated radio for a test: runs qdm-radio-sim on a pseudo-terminal with the options and
// faults the test asks for, and keeps its EEPROM in a temporary ".ee" file (--save) so the
// test can see what the radio holds. The simulator is terminated when the fixture goes.
//
//     RadioSimFixture sim;
//     QVERIFY2(sim.start({"--no-answer", "read:2"}), qPrintable(sim.failure()));
//     link.setPortDirectory(sim.portDirectory());   // COM1 is the simulator
//     ...
//     QCOMPARE(sim.eeprom(), expected);
class RadioSimFixture
{
public:
    RadioSimFixture();
    ~RadioSimFixture();
    RadioSimFixture(const RadioSimFixture&) = delete;
    RadioSimFixture& operator=(const RadioSimFixture&) = delete;

    // Starts the simulator; `eeprom` (256 bytes) is what the radio holds at start, the factory
    // image when empty. Waits (bounded) for the device path. False with failure() on error.
    [[nodiscard]] bool start(const QStringList& options = {}, const QByteArray& eeprom = {});
    void stop();

    [[nodiscard]] QString devicePath() const { return m_device; }
    [[nodiscard]] QString eepromPath() const;
    // What the radio holds now, as saved after its last block write.
    [[nodiscard]] QByteArray eeprom() const;
    [[nodiscard]] QString failure() const { return m_failure; }
    [[nodiscard]] QProcess& process() { return m_process; }

    // A port directory in which port `number` is the simulator.
    [[nodiscard]] PortDirectory portDirectory(int number = 1) const;
    // Names the simulator as port `number` in section "Ports" of the settings store of
    // `applicationName` (the test's QSettings path must point at a temporary directory).
    void pointSettingsAt(const QString& applicationName, int number = 1) const;

    // The simulator's factory image, as it starts without an EEPROM of the test's own.
    [[nodiscard]] static QByteArray factoryEeprom();

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_device;
    QString m_failure;
};
