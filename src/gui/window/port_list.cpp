/*
 * Builds the sixteen texts of the PC port list from the system's descriptive port names and keeps
 * the list box showing them. systemPortNames picks the source for the platform, entryTexts places
 * each name by the number portNumber reads from its "(COM<n>)" marker, and fill writes the texts
 * into the box in place. Two event filters, each parented to the box, shorten the closed box's
 * text and call a refresh callback whenever the drop-down is shown.
 */
#include "gui/window/port_list.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include "link/port_directory.h"
#include "gui/window/messages.h"

#ifdef Q_OS_WIN
#include "gui/window/registry_port_names.h"
#endif

std::optional<int> PortList::portNumber(const QString& name)
{
    static const QString Marker = QStringLiteral("(COM");
    // Example: for "USB Serial Port (COM3)" the digits between "(COM" and the following ")" are
    // "3", which gives 3.
    const qsizetype start = name.indexOf(Marker, 0, Qt::CaseSensitive);
    if (start < 0)
        return std::nullopt;
    const qsizetype digitsStart = start + Marker.size();
    const qsizetype end = name.indexOf(QLatin1Char(')'), digitsStart);
    if (end < 0)
        return std::nullopt;
    const QString digits = name.mid(digitsStart, end - digitsStart);
    if (digits.isEmpty())
        return std::nullopt;
    // Only ASCII digits pass, so "(COM+3)" gives nothing even though toInt would read "+3" as 3.
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const int number = digits.toInt(&ok, 10);
    // !ok catches digit strings too long for an int. "(COM0)" and "(COM17)" fall outside 1..16 and
    // give nothing.
    if (!ok || number < 1 || number > EntryCount)
        return std::nullopt;
    return number;
}

QStringList PortList::entryTexts(const QStringList& names)
{
    QStringList texts;
    texts.reserve(EntryCount);
    // Defaults "COM1" .. "COM16", which stay for every number no name claims.
    for (int i = 0; i < EntryCount; ++i)
        texts.append(QStringLiteral("COM") + QString::number(i + 1));
    for (const QString& name : names) {
        // A name with no usable number is dropped and never appears in the list.
        if (const auto number = portNumber(name))
            texts[*number - 1] = name;
    }
    return texts;
}

std::optional<QStringList> PortList::systemPortNames(bool ntFamily, const PortDirectory& directory)
{
#ifdef Q_OS_WIN
    Q_UNUSED(directory);
    // Windows reads the registry, so the port directory is not consulted there.
    return RegistryPortNames::read(ntFamily);
#else
    Q_UNUSED(ntFamily);
    return directory.descriptiveNames();
#endif
}

void PortList::fill(QComboBox& box, const std::optional<QStringList>& names, QWidget* parent)
{
    // With no names at all, every entry gets its default "COM<n>" text.
    const QStringList texts = entryTexts(names.value_or(QStringList()));
    // The list is designed with sixteen entries; make sure of it without disturbing the
    // selection, which the stored settings have already made.
    for (int i = 0; i < EntryCount; ++i) {
        // setItemText leaves the current index alone. Missing entries are appended, and entries
        // past the sixteenth are left untouched.
        if (i < box.count())
            box.setItemText(i, texts.at(i));
        else
            box.addItem(texts.at(i));
    }
    // The message appears only when the catalogue could not be read. An empty but present list
    // shows nothing.
    if (!names)
        Messages::show(
            parent, QCoreApplication::translate("PortList", "Can't find COM Ports in Registry."));
}

namespace {

// Watches the list's drop-down (a window of its own) for being shown.
class OpenWatcher : public QObject
{
public:
    OpenWatcher(QObject* parent, std::function<void()> refresh)
        : QObject(parent), m_refresh(std::move(refresh))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Fires on every Show, so the callback runs each time the drop-down opens, not just the
        // first.
        if (event->type() == QEvent::Show)
            m_refresh();
        // The event is never consumed, so the drop-down shows as usual.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_refresh;
};

} // namespace

namespace {

// Draws the closed list's current name shortened with an ellipsis where it is longer than
// the box, as QComboBox would draw it otherwise: cut off in the middle of a letter.
class ElidedName : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = qobject_cast<QComboBox*>(watched);
        // Editable boxes and all non-paint events get the box's ordinary handling.
        if (event->type() != QEvent::Paint || !box || box->isEditable())
            return QObject::eventFilter(watched, event);
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.frame = box->hasFrame();
        option.subControls = QStyle::SC_All;
        option.iconSize = box->iconSize();
        const QRect text = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                        QStyle::SC_ComboBoxEditField, box);
        // Elided to the edit field's width less 2 pixels. A long name such as "USB Serial Port
        // (COM3)" ends in an ellipsis, with no cut letter.
        option.currentText =
            box->fontMetrics().elidedText(box->currentText(), Qt::ElideRight, text.width() - 2);
        QStylePainter painter(box);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
        // Returning true stops QComboBox from painting its own full-length text over this.
        return true;
    }
};

} // namespace

void PortList::elideNames(QComboBox& box)
{
    // The filter is a child of the box and is deleted with it.
    box.installEventFilter(new ElidedName(&box));
}

void PortList::refreshOnOpen(QComboBox& box, std::function<void()> refresh)
{
    // The view's window is the drop-down's container, which is shown whether the list opens by
    // mouse or by keyboard.
    box.view()->window()->installEventFilter(new OpenWatcher(&box, std::move(refresh)));
}
