#include "gui/commands/radio_finder.h"

#include <QInputDialog>
#include <QPushButton>
#include <QStatusBar>

#include <memory>

#include "core/image/image_layout.h"
#include "core/image/image_text.h"
#include "gui/commands/radio_progress.h"
#include "gui/window/main_window.h"
#include "gui/window/messages.h"

namespace {

std::optional<int> chooseInDialog(QWidget* parent, const QStringList& items)
{
    bool ok = false;
    const QString item = QInputDialog::getItem(
        parent, QCoreApplication::translate("RadioFinder", "QDM Data Utility"),
        QCoreApplication::translate("RadioFinder", "Several QDM radios answered. Choose one:"),
        items, 0, false, &ok);
    if (!ok)
        return std::nullopt;
    return int(items.indexOf(item));
}

RadioFinder::Chooser& chooser()
{
    static RadioFinder::Chooser current = chooseInDialog;
    return current;
}

QByteArray imageBytes(const RadioProbe::Found& found, int start, int length)
{
    return found.image.bytes(start, length).value_or(QByteArray());
}

QString macOf(const RadioProbe::Found& found)
{
    return ImageText::macText(imageBytes(found, ImageLayout::MacStart, ImageLayout::MacLength))
        .trimmed();
}

QString firmwareOf(const RadioProbe::Found& found)
{
    return ImageText::firmwareText(
               imageBytes(found, ImageLayout::FirmwareStart, ImageLayout::FirmwareLength))
        .trimmed();
}

} // namespace

RadioFinder::RadioFinder(MainWindow& window, QPushButton& button)
    : QObject(&window), m_window(window), m_button(button),
      m_progress(new RadioProgress(*window.statusBar(), this))
{
    connect(&m_button, &QPushButton::clicked, this, &RadioFinder::find);
    connect(&m_window.commandLock(), &CommandLock::heldChanged, this,
            [this](bool held) { m_button.setEnabled(!held); });
    connect(&m_probe, &RadioProbe::probing, this, [this](const RadioProbe::Port& port, int rate) {
        m_progress->advance(
            tr("Looking for a radio on %1 at %2 bit/s...").arg(port.name).arg(rate));
    });
}

RadioFinder::~RadioFinder()
{
    m_probe.cancel();
}

RadioFinder::Chooser RadioFinder::setChooser(Chooser replacement)
{
    return std::exchange(chooser(), std::move(replacement));
}

QList<RadioProbe::Port> RadioFinder::ports() const
{
    QList<RadioProbe::Port> list;
    const QComboBox& box = *m_window.ui().Settings_Port_Box2;
    for (const PortDirectory::Entry& entry : m_window.link().portDirectory().entries()) {
        if (entry.absent)
            continue;
        const QString name = entry.number <= box.count()
                                 ? box.itemText(entry.number - 1)
                                 : QStringLiteral("COM%1").arg(entry.number);
        list.append({entry.number, entry.device, name});
    }
    return list;
}

void RadioFinder::select(const RadioProbe::Found& found)
{
    auto& ui = m_window.ui();
    // The panel applies and stores each selection as the user's own would be.
    ui.Settings_Port_Box2->setCurrentIndex(found.port.number - 1);
    ui.Settings_Baud_Box2->setCurrentIndex(
        ui.Settings_Baud_Box2->findText(QString::number(found.rate)));
    Messages::show(
        &m_window, tr("Found a QDM radio on %1 at %2 bit/s.").arg(found.port.name).arg(found.rate),
        Messages::Buttons::Ok,
        tr("MAC address: %1\nFirmware version: %2").arg(macOf(found), firmwareOf(found)));
}

void RadioFinder::find()
{
    std::optional<CommandLock::Hold> hold(std::in_place, m_window.commandLock());
    if (!hold->held())
        return;
    // The window's own port must not be held open by an earlier failure while we search.
    (void)m_window.link().close();
    (void)m_window.link().takeNotices();

    const QList<RadioProbe::Port> ports = this->ports();
    bool isNumber = false;
    const int stored = m_window.ui().Settings_Baud_Box2->currentText().toInt(&isNumber);
    const QList<int> rates = RadioProbe::rateOrder(isNumber ? std::optional(stored) : std::nullopt);

    m_progress->begin(int(ports.size() * rates.size()));
    // The Cancel button lives only as long as the search, in the status bar beside it.
    auto cancelButton = std::make_unique<QPushButton>(tr("Cancel"));
    cancelButton->setObjectName(QStringLiteral("FindCancel"));
    connect(cancelButton.get(), &QPushButton::clicked, this, &RadioFinder::cancel);
    m_window.statusBar()->addPermanentWidget(cancelButton.get());
    cancelButton->show();
    const RadioProbe::Outcome outcome =
        m_probe.run(ports, rates, m_window.ui().Check1->isChecked());
    cancelButton.reset();
    m_progress->end();
    hold.reset();

    if (outcome.cancelled)
        return;
    if (outcome.radios.isEmpty()) {
        QStringList names;
        for (const RadioProbe::Port& port : ports)
            names.append(port.name);
        // A port that could not even be opened (a [Ports] entry naming no device, a device
        // the user may not use) is said by name, or the search looks complete.
        Messages::show(&m_window, RadioProbe::nothingFound(names, rates), Messages::Buttons::Ok, {},
                       outcome.unopened.join(QLatin1Char('\n')));
        return;
    }
    if (outcome.radios.size() == 1) {
        select(outcome.radios.constFirst());
        return;
    }
    QStringList items;
    for (const RadioProbe::Found& found : outcome.radios)
        items.append(tr("%1 at %2 bit/s, MAC address %3, firmware %4")
                         .arg(found.port.name)
                         .arg(found.rate)
                         .arg(macOf(found), firmwareOf(found)));
    const std::optional<int> chosen = chooser()(&m_window, items);
    if (chosen && *chosen >= 0 && *chosen < outcome.radios.size())
        select(outcome.radios.at(*chosen));
}
