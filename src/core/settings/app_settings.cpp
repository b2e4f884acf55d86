#include "core/settings/app_settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <limits>

#include "core/files/private_files.h"

namespace {
const QString Section = QStringLiteral("Settings/");
const QString PortsSection = QStringLiteral("Ports");
} // namespace

AppSettings::AppSettings(const QString& applicationName)
    : m_store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QDM"), applicationName)
{
}

QString AppSettings::executableBaseName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

QString AppSettings::text(const QString& key) const
{
    return m_store.value(Section + key).toString().trimmed();
}

int AppSettings::readInt(const QString& key, int fallback, int min, int max) const
{
    bool ok = false;
    const qlonglong value = text(key).toLongLong(&ok, 10);
    if (!ok || value < min || value > max)
        return fallback;
    return static_cast<int>(value);
}

bool AppSettings::readTruth(const QString& key, bool fallback) const
{
    return parseTruth(text(key)).value_or(fallback);
}

std::optional<bool> AppSettings::parseTruth(const QString& text)
{
    const QString word = text.trimmed();
    if (word.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (word.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double number = word.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return number != 0;
}

QString AppSettings::truthText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

StoredSettings AppSettings::load() const
{
    const StoredSettings defaults;
    StoredSettings s;
    s.portIndex = readInt(QStringLiteral("Port"), defaults.portIndex, 0, PortCount - 1);
    s.baudIndex = readInt(QStringLiteral("Baud"), defaults.baudIndex, 0, BaudCount - 1);
    s.parity = readInt(QStringLiteral("Parity"), defaults.parity, 0, 1);
    // A crystal of zero or below cannot exist and would leave no rate to compute with.
    s.xtal = readInt(QStringLiteral("Xtal"), defaults.xtal, 1, std::numeric_limits<int>::max());
    s.multiBuild = readTruth(QStringLiteral("Multi_Build"), defaults.multiBuild);
    s.extrasVisible = readTruth(QStringLiteral("Extras_Visible"), defaults.extrasVisible);
    return s;
}

bool AppSettings::write(const QString& key, const QString& value)
{
    const QVariant stored = m_store.value(Section + key);
    if (stored.isValid() && stored.toString() == value)
        return false;
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // QSettings saves into a new file that takes the permissions of the one it replaces, and
    // the umask's when there is none: the file is there, private, before its first save, and
    // one that others could open (made by hand, or before the program kept it private) is
    // closed to them before it is rewritten.
    const QString path = m_store.fileName();
    QFile file(path);
    if (PrivateFiles::makeFolder(QFileInfo(path).path()) && PrivateFiles::createNew(file))
        file.close();
    else
        (void)PrivateFiles::makePrivate(path);
#endif
    m_store.setValue(Section + key, value);
    return true;
}

bool AppSettings::savePcSettings(int portIndex, int baudIndex, int parity, bool multiBuild)
{
    // Every activation stores the settings; only a change may cost a write to the disk.
    bool changed = write(QStringLiteral("Port"), QString::number(portIndex));
    changed |= write(QStringLiteral("Baud"), QString::number(baudIndex));
    changed |= write(QStringLiteral("Parity"), QString::number(parity));
    changed |= write(QStringLiteral("Multi_Build"), truthText(multiBuild));
    return changed;
}

void AppSettings::setExtrasVisible(bool visible)
{
    write(QStringLiteral("Extras_Visible"), truthText(visible));
}

void AppSettings::setParityVisible(bool visible)
{
    write(QStringLiteral("Parity_Visible"), truthText(visible));
}

AppSettings::Key AppSettings::defaultKey() const
{
    // Read through value() as a list too: QSettings hands back "1,2,3" as a string list.
    const QVariant stored = m_store.value(Section + QStringLiteral("Default_Key"));
    const QStringList parts = stored.typeId() == QMetaType::QStringList
                                  ? stored.toStringList()
                                  : stored.toString().split(QLatin1Char(','));
    if (parts.size() != static_cast<int>(FactoryDefaultKey.size()))
        return FactoryDefaultKey;
    Key key{};
    for (std::size_t i = 0; i < key.size(); ++i) {
        bool ok = false;
        const int value = parts.at(static_cast<int>(i)).trimmed().toInt(&ok, 10);
        if (!ok || value < 0 || value > 255)
            return FactoryDefaultKey;
        key[i] = static_cast<quint8>(value);
    }
    return key;
}

QMap<int, QString> AppSettings::namedPorts() const
{
    QMap<int, QString> ports;
    m_store.beginGroup(PortsSection);
    const QStringList keys = m_store.childKeys();
    for (const QString& key : keys) {
        if (!key.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
            continue;
        bool ok = false;
        const int number = key.mid(3).toInt(&ok, 10);
        // Taken as written: blanks the user quoted are part of the device's name.
        const QString device = m_store.value(key).toString();
        if (ok && number >= 1 && !device.trimmed().isEmpty())
            ports.insert(number, device);
    }
    m_store.endGroup();
    return ports;
}
