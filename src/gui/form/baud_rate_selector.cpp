#include "gui/form/baud_rate_selector.h"

#include <QComboBox>
#include <QLineEdit>

#include "core/rules/rate_math.h"
#include "gui/form/messages.h"
#include "gui/form/program_state.h"

BaudRateSelector::BaudRateSelector(QComboBox& rates, QComboBox& divisorBox, QLineEdit& timeoutBox,
                                   ProgramState& state, QWidget* messageParent, QObject* parent)
    : QObject(parent), m_rates(rates), m_divisorBox(divisorBox), m_timeoutBox(timeoutBox),
      m_state(state), m_messageParent(messageParent)
{
    connect(&m_rates, &QComboBox::currentIndexChanged, this, &BaudRateSelector::onSelectionChanged);
}

void BaudRateSelector::onSelectionChanged(int index)
{
    if (m_busy || index < 0)
        return;
    m_busy = true;
    handle(index);
    m_busy = false;
}

void BaudRateSelector::handle(int index)
{
    // A standard rate has been picked: the extra entry a decode added for an unlisted rate goes.
    if (m_rates.count() > RateMath::StandardRateCount && index < RateMath::StandardRateCount)
        m_rates.removeItem(m_rates.count() - 1);

    const RateMath::BaudChoice choice = RateMath::chooseRate(m_state.xtal, m_rates.itemText(index));
    if (!choice.inRange) {
        // No divisor reaches this rate, so there is no rate to time the interface by either:
        // the divisor, the minimum and the time-out field stay as they were.
        Messages::show(m_messageParent, tr("Unable to calculate selected baud rate."));
        return;
    }

    if (choice.accepted)
        m_divisorBox.setEditText(QString::number(choice.divisor));
    else
        Messages::show(m_messageParent, tr("Unable to calculate selected baud rate."));

    m_state.timeoutMinimum = choice.minimumTimeout;
    m_timeoutBox.setText(QString::number(choice.minimumTimeout));
}
