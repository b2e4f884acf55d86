#include "link/radio_probe.h"

#include <QEventLoop>
#include <QThread>

#include <memory>
#include <vector>

#include "core/protocol/radio_protocol.h"
#include "core/rules/rate_math.h"
#include "link/command_exchange.h"
#include "link/image_transfer.h"
#include "link/network_address.h"
#include "link/serial_link.h"

RadioProbe::~RadioProbe()
{
    cancel();
}

QList<int> RadioProbe::rateOrder(std::optional<int> first)
{
    QList<int> order;
    if (first && RateMath::standardRates().contains(QString::number(*first)))
        order.append(*first);
    for (int rate : {57600, 9600, 115200, 19200, 38400}) {
        if (!order.contains(rate))
            order.append(rate);
    }
    for (const QString& text : RateMath::standardRates()) {
        if (!order.contains(text.toInt()))
            order.append(text.toInt());
    }
    return order;
}

QString RadioProbe::nothingFound(const QStringList& portNames, const QList<int>& rates)
{
    QStringList rateTexts;
    for (int rate : rates)
        rateTexts.append(QString::number(rate));
    if (portNames.isEmpty())
        return tr("No serial port to search. Plug in the radio's adapter and try again.");
    return tr("No QDM radio answered on %1 at %2 bit/s. The radio must be powered and cabled "
              "to one of these ports.")
        .arg(portNames.join(QStringLiteral(", ")), rateTexts.join(QStringLiteral(", ")));
}

int RadioProbe::probeWaitMs(int rate, bool markParity)
{
    const auto enter = RadioProtocol::enterConfiguration();
    const int characters = int(enter.bytes.size() + enter.prefix.size());
    const int bits = characters * (markParity ? 11 : 10);
    // Twice the wire time: a USB adapter hands bytes over in its own time slices.
    return 2 * ((bits * 1000 + rate - 1) / rate) + MarginMs;
}

void RadioProbe::cancel()
{
    m_cancelled = true;
}

std::optional<RadioProbe::Found> RadioProbe::searchPort(const Port& port, const QList<int>& rates,
                                                        bool markParity)
{
    // Everything here lives on this port's thread, waiting in its own local event loops.
    SerialLink link;
    link.setPortDirectory(
        PortDirectory::build({}, {{port.number, port.device}}, PortDirectory::Naming::Discovered));
    CommandExchange exchange(link);
    ImageTransfer transfer(link, exchange);

    // A raw TCP line runs at the server's rate whatever is asked: one try says all.
    const auto address = NetworkAddress::parse(port.device);
    const QList<int> tried =
        address && address->kind == NetworkAddress::Kind::RawTcp ? rates.mid(0, 1) : rates;
    for (int rate : tried) {
        if (m_cancelled)
            break;
        QMetaObject::invokeMethod(this, [this, port, rate] { Q_EMIT probing(port, rate); });
        PortSettings settings;
        settings.portNumber = port.number;
        settings.baudRate = rate;
        settings.parity = markParity ? QLatin1Char('M') : QLatin1Char('N');
        link.setSettings(settings);

        exchange.timer().setInterval(probeWaitMs(rate, markParity));
        const LinkResult entered = transfer.enterConfigurationMode();
        (void)link.takeNotices();
        if (!entered.ok()) {
            (void)link.close();
            // A port that cannot be opened at one rate cannot at any.
            if (entered.failure == LinkResult::Failure::OpenFailed)
                break;
            continue;
        }

        // It answered: from here on it is a radio, which gets the ordinary time-out.
        exchange.timer().setInterval(CommandExchange::DefaultTimeoutMs);
        Found found{port, rate, {}};
        const LinkResult read =
            transfer.readImage(found.image, {.verify = false, .modeEntered = true});
        (void)transfer.leaveConfigurationMode();
        (void)link.takeNotices();
        if (read.ok())
            return found;
    }
    return std::nullopt;
}

RadioProbe::Outcome RadioProbe::run(const QList<Port>& ports, const QList<int>& rates,
                                    bool markParity)
{
    Outcome outcome;
    if (m_running)
        return outcome;
    m_running = true;
    m_cancelled = false;

    std::vector<std::optional<Found>> results(size_t(ports.size()));
    std::vector<std::unique_ptr<QThread>> threads;
    QEventLoop loop;
    int running = 0;
    for (qsizetype i = 0; i < ports.size(); ++i) {
        const Port port = ports.at(i);
        std::unique_ptr<QThread> thread(
            QThread::create([this, port, rates, markParity, &results, i] {
                results[size_t(i)] = searchPort(port, rates, markParity);
            }));
        connect(thread.get(), &QThread::finished, &loop, [&loop, &running] {
            if (--running == 0)
                loop.quit();
        });
        ++running;
        thread->start();
        threads.push_back(std::move(thread));
    }
    if (running > 0)
        loop.exec();
    for (const auto& thread : threads)
        thread->wait();

    for (const std::optional<Found>& found : results) {
        if (found)
            outcome.radios.append(*found);
    }
    outcome.cancelled = m_cancelled;
    m_running = false;
    return outcome;
}
