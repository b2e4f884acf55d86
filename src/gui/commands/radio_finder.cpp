/*
 * Runs the radio search. With the command lock held, it closes the window's own port and builds
 * the list of present ports and the order of rates to try. RadioProbe then tries each pair while a
 * progress bar and a temporary Cancel button show in the status bar. A single radio found is
 * selected in the port and rate boxes at once. Several are offered through a chooser that can be
 * replaced, and none gives a message naming what was searched.
 */
#include "gui/commands/radio_finder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QPushButton>
#include <QStatusBar>

#include <memory>

#include "core/image/image_layout.h"
#include "core/image/image_text.h"
#include "gui/commands/command_lock.h"
#include "gui/commands/radio_progress.h"
#include "gui/form/messages.h"
#include "link/serial_link.h"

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
    // The list is not editable, so the text comes from items; if two texts are equal, the first
    // one's index is returned.
    return int(items.indexOf(item));
}

RadioFinder::Chooser& chooser()
{
    // One chooser is shared by every RadioFinder and starts as the dialog. setChooser swaps it and
    // returns the previous one so that it can be put back.
    static RadioFinder::Chooser current = chooseInDialog;
    return current;
}

QByteArray imageBytes(const RadioProbe::Found& found, int start, int length)
{
    // A range the image cannot give yields an empty array instead of failing.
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

RadioFinder::RadioFinder(Parts parts, QPushButton& button, QObject* parent)
    : QObject(parent), m_parts(parts), m_button(button),
      m_progress(new RadioProgress(parts.statusBar, this))
{
    connect(&m_button, &QPushButton::clicked, this, &RadioFinder::find);
    connect(&m_parts.lock, &CommandLock::heldChanged, this,
            [this](bool held) { m_button.setEnabled(!held); });
    connect(&m_probe, &RadioProbe::probing, this, [this](const RadioProbe::Port& port, int rate) {
        m_progress->advance(
            tr("Looking for a radio on %1 at %2 bit/s...").arg(port.name).arg(rate));
    });
}

RadioFinder::~RadioFinder()
{
    // Stops any search still running before the members are destroyed.
    m_probe.cancel();
}

RadioFinder::Chooser RadioFinder::setChooser(Chooser replacement)
{
    return std::exchange(chooser(), std::move(replacement));
}

QList<RadioProbe::Port> RadioFinder::ports() const
{
    QList<RadioProbe::Port> list;
    const QComboBox& box = m_parts.ports;
    for (const PortDirectory::Entry& entry : m_parts.link.portDirectory().entries()) {
        if (entry.absent)
            continue;
        // Port numbers start at 1 and box rows at 0, so port n takes the text of row n-1. A number
        // past the box's rows, such as 20 with 16 rows, is named COM20 here.
        const QString name = entry.number <= box.count()
                                 ? box.itemText(entry.number - 1)
                                 : QStringLiteral("COM%1").arg(entry.number);
        list.append({entry.number, entry.device, name});
    }
    return list;
}

void RadioFinder::select(const RadioProbe::Found& found)
{
    // The panel applies and stores each selection as the user's own would be.
    m_parts.ports.setCurrentIndex(found.port.number - 1);
    // findText gives -1 for a rate the box does not list, which leaves that box with nothing
    // selected.
    m_parts.rates.setCurrentIndex(m_parts.rates.findText(QString::number(found.rate)));
    Messages::show(
        m_parts.messageParent,
        tr("Found a QDM radio on %1 at %2 bit/s.").arg(found.port.name).arg(found.rate),
        Messages::Buttons::Ok,
        tr("MAC address: %1\nFirmware version: %2").arg(macOf(found), firmwareOf(found)));
}

void RadioFinder::find()
{
    std::optional<CommandLock::Hold> hold(std::in_place, m_parts.lock);
    if (!hold->held())
        return;
    // The window's own port must not be held open by an earlier failure while we search.
    (void)m_parts.link.close();
    (void)m_parts.link.takeNotices();

    const QList<RadioProbe::Port> ports = this->ports();
    bool isNumber = false;
    // The rate in the box is passed as a preference only when it reads as a number.
    const int stored = m_parts.rates.currentText().toInt(&isNumber);
    const QList<int> rates = RadioProbe::rateOrder(isNumber ? std::optional(stored) : std::nullopt);

    // There is one step per port and rate pair, so 3 ports and 10 rates give 30. Each probing
    // signal advances one step.
    m_progress->begin(int(ports.size() * rates.size()));
    // The Cancel button lives only as long as the search, in the status bar beside it.
    auto cancelButton = std::make_unique<QPushButton>(tr("Cancel"));
    cancelButton->setObjectName(QStringLiteral("FindCancel"));
    connect(cancelButton.get(), &QPushButton::clicked, this, &RadioFinder::cancel);
    m_parts.statusBar.addPermanentWidget(cancelButton.get());
    cancelButton->show();
    const RadioProbe::Outcome outcome = m_probe.run(ports, rates, m_parts.parity.isChecked());
    // The button and the progress go before the lock is released, so the commands come back only
    // once the status bar is clear. The outcome is shown afterwards.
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
        // the user may not use) or searched is said by name, or the search looks complete.
        QStringList details = outcome.unopened;
        for (const RadioProbe::Port& port : outcome.unsearched)
            details.append(RadioProbe::notSearched(port));
        Messages::show(m_parts.messageParent, RadioProbe::nothingFound(names, rates),
                       Messages::Buttons::Ok, {}, details.join(QLatin1Char('\n')));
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
    const std::optional<int> chosen = chooser()(m_parts.messageParent, items);
    // The index is checked against the list, so a chooser that returns -1 or too large a number
    // selects nothing.
    if (chosen && *chosen >= 0 && *chosen < outcome.radios.size())
        select(outcome.radios.at(*chosen));
}
