// qdm-radio-sim: a QDM radio on a pseudo-terminal, for trying and testing the utility without
// hardware. Prints the device to open as its first line and serves until it is terminated.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <limits>

#include "eeprom_file.h"
#include "pty_host.h"
#include "simulated_radio.h"

namespace {

// The exit status for bad options, kept apart from the 1 that runtime failures return.
constexpr int UsageError = 2;

// Never returns. This lets every caller below go on as if the option were good.
[[noreturn]] void usageError(const QString& message)
{
    std::fprintf(stderr, "qdm-radio-sim: %s\nTry 'qdm-radio-sim --help'.\n", qPrintable(message));
    std::exit(UsageError);
}

// Base 0 follows the C convention: "0x40" reads as 64 and "010" reads as 8. A parse failure or a
// value outside min..max gives nothing, so "300" with 0..255 is refused.
std::optional<qint64> number(const QString& text, qint64 min, qint64 max)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 0);
    if (!ok || value < min || value > max)
        return std::nullopt;
    return value;
}

// Turns each occurrence of a repeatable fault option into a Target, in the order given. The
// program ends at the first value that does not parse.
QList<SimulatedRadio::Target> targets(const QCommandLineParser& parser, const QString& option)
{
    QList<SimulatedRadio::Target> list;
    for (const QString& text : parser.values(option)) {
        const auto target = SimulatedRadio::Target::parse(text);
        if (!target)
            usageError(QStringLiteral("--%1: '%2' is not a command (all, enter, leave, read, "
                                      "read:K, write, write:K with K 0..3)")
                           .arg(option, text));
        list.append(*target);
    }
    return list;
}

// The signal handlers only raise flags through PtyHost's static calls. The run loop reads those
// flags between polls and does the work there.
void onSignal(int)
{
    PtyHost::stop();
}

// SIGHUP asks for a power cycle, which the loop applies before its next poll. The program keeps
// running.
void onHangUpSignal(int)
{
    PtyHost::powerCycle();
}

} // namespace

// Every option is checked before a pseudo-terminal is made. Then the EEPROM is loaded or created,
// and the radio is handed to PtyHost, whose loop decides the exit status.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qdm-radio-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QDM_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A simulated QDM radio on a pseudo-terminal.\n"
        "\n"
        "Prints the slave device (the \"serial port\" to open) as its first line, then answers\n"
        "as the radio does: \"AT+++\" CR enters configuration mode (0xCC \"COM\"), 0xCC \"ATO\" "
        "CR\n"
        "leaves it (0xCC \"DAT\"); in configuration mode CC C0 A 40 reads 64 EEPROM bytes at A\n"
        "and CC C1 A 40 + 64 bytes writes them (answer A 40 and the last byte). Anything else\n"
        "gets no answer.\n"
        "\n"
        "The radio runs at its interface rate: the crystal (--xtal) divided through the EEPROM's\n"
        "divisor (address 66), or --rate. It ignores what comes at a rate more than 3 % away\n"
        "(garbled on a real line), acts on a command when its last character would have\n"
        "arrived, and answers at its rate. SIGHUP power-cycles it: configuration mode ends and\n"
        "a newly written rate applies.\n"
        "\n"
        "Fault options take a COMMAND: all, enter, leave, read, read:K, write or write:K,\n"
        "K being the block 0..3. They may be given more than once.\n"
        "\n"
        "Exit status: 0 when terminated or after a hang-up, 1 on a runtime failure,\n"
        "2 on a bad option."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({
        {QStringLiteral("link"),
         QStringLiteral("Also make a symbolic link to the device at PATH (removed on exit)."),
         QStringLiteral("PATH")},
        {QStringLiteral("eeprom"),
         QStringLiteral("Start with the EEPROM held in this \".ee\" file (256 lines of two hex "
                        "digits). Without it the radio holds a factory image."),
         QStringLiteral("FILE")},
        {QStringLiteral("save"),
         QStringLiteral("Write the EEPROM back to the --eeprom file (CR LF, upper-case hex) after "
                        "every block write; a missing file is created from the factory image.")},
        {QStringLiteral("latency"),
         QStringLiteral("The radio's turnaround: wait MS milliseconds before each answer."),
         QStringLiteral("MS"), QStringLiteral("0")},
        {QStringLiteral("no-answer"), QStringLiteral("Fault: ignore COMMAND without answering."),
         QStringLiteral("COMMAND")},
        {QStringLiteral("extra-byte"),
         QStringLiteral("Fault: send one byte (0x00) too many after the answer to COMMAND."),
         QStringLiteral("COMMAND")},
        {QStringLiteral("echo"), QStringLiteral("Fault: echo COMMAND back ahead of its answer."),
         QStringLiteral("COMMAND")},
        {QStringLiteral("trailing-cr"),
         QStringLiteral("Fault: end the answer to COMMAND with a carriage return."),
         QStringLiteral("COMMAND")},
        {QStringLiteral("delay"),
         QStringLiteral("Fault: hold the answer to COMMAND back by MS milliseconds."),
         QStringLiteral("COMMAND=MS")},
        {QStringLiteral("corrupt-readback"),
         QStringLiteral("Fault: once a block has been written, every read returns a different "
                        "byte (all bits flipped) at address ADDR (0..255)."),
         QStringLiteral("ADDR")},
        {QStringLiteral("hangup-after"),
         QStringLiteral("Fault: hang up the line (the port vanishes) once N answer bytes have "
                        "been sent, when the next one is due; 0 hangs up at the first answer."),
         QStringLiteral("N")},
        {QStringLiteral("xtal"),
         QStringLiteral("The radio's crystal frequency in hertz (default 14745600)."),
         QStringLiteral("HZ"), QStringLiteral("14745600")},
        {QStringLiteral("rate"),
         QStringLiteral("Run the interface at BITS bit/s, whatever the EEPROM's divisor says."),
         QStringLiteral("BITS")},
        {QStringLiteral("verbose"),
         QStringLiteral("Trace every command and answer on stderr, and what was ignored.")},
    });

    // Usage errors exit with 2, not with QCommandLineParser's 1.
    if (!parser.parse(app.arguments()))
        usageError(parser.errorText());
    // parse() only records --help and --version, so each is answered here and the program exits
    // with 0.
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("qdm-radio-sim %s\n", QDM_VERSION);
        return 0;
    }
    // Only the first stray argument is named in the error.
    if (!parser.positionalArguments().isEmpty())
        usageError(QStringLiteral("unexpected argument '%1'")
                       .arg(parser.positionalArguments().constFirst()));

    // An option given more than once puts each of its commands in the list.
    SimulatedRadio::Faults faults;
    faults.noAnswer = targets(parser, QStringLiteral("no-answer"));
    faults.extraByte = targets(parser, QStringLiteral("extra-byte"));
    faults.echo = targets(parser, QStringLiteral("echo"));
    faults.trailingCr = targets(parser, QStringLiteral("trailing-cr"));
    // The text before the first '=' names the command, and everything after it must be a number
    // 0..3600000. So "read:2=500" holds block 2's read answer back by half a second, and
    // "read=1=2" is refused. A value without '=' is refused even if its parts would parse.
    for (const QString& text : parser.values(QStringLiteral("delay"))) {
        const auto target = SimulatedRadio::Target::parse(text.section(QLatin1Char('='), 0, 0));
        const auto ms = number(text.section(QLatin1Char('='), 1), 0, 3'600'000);
        if (!text.contains(QLatin1Char('=')) || !target || !ms)
            usageError(QStringLiteral("--delay: '%1' is not COMMAND=MS").arg(text));
        faults.delays.append({*target, int(*ms)});
    }
    // The address must be 0..255; the parsed value is then narrowed to int.
    if (parser.isSet(QStringLiteral("corrupt-readback"))) {
        const auto address = number(parser.value(QStringLiteral("corrupt-readback")), 0, 255);
        if (!address)
            usageError(QStringLiteral("--corrupt-readback: give an address 0..255"));
        faults.corruptReadBack = int(*address);
    }

    PtyHost::Options options;
    options.linkPath = parser.value(QStringLiteral("link"));
    options.verbose = parser.isSet(QStringLiteral("verbose"));
    // --latency has the default "0", so value() always gives text and an unset option means no
    // wait.
    const auto latency = number(parser.value(QStringLiteral("latency")), 0, 60'000);
    if (!latency)
        usageError(QStringLiteral("--latency: give milliseconds 0..60000"));
    options.latencyMs = int(*latency);
    // The limit stays unset unless the option is given, and 0 is a real limit, not "off".
    if (parser.isSet(QStringLiteral("hangup-after"))) {
        const auto bytes = number(parser.value(QStringLiteral("hangup-after")), 0,
                                  std::numeric_limits<qint64>::max());
        if (!bytes)
            usageError(QStringLiteral("--hangup-after: give a number of bytes"));
        options.hangUpAfter = *bytes;
    }

    // --xtal also has a default and is always parsed; its upper bound of 1000000000 fits in an
    // int.
    const auto xtal = number(parser.value(QStringLiteral("xtal")), 1, 1'000'000'000);
    if (!xtal)
        usageError(QStringLiteral("--xtal: give the crystal's frequency in hertz"));
    options.xtal = int(*xtal);
    // When --rate is absent, options.rate stays unset and PtyHost takes the rate from the crystal
    // and the EEPROM's divisor.
    if (parser.isSet(QStringLiteral("rate"))) {
        const auto rate = number(parser.value(QStringLiteral("rate")), 1, 10'000'000);
        if (!rate)
            usageError(QStringLiteral("--rate: give bits per second"));
        options.rate = double(*rate);
    }

    const QString eepromPath = parser.value(QStringLiteral("eeprom"));
    const bool save = parser.isSet(QStringLiteral("save"));
    // --save needs a file to write to.
    if (save && eepromPath.isEmpty())
        usageError(QStringLiteral("--save needs --eeprom FILE"));

    // The factory image is the starting EEPROM unless a file replaces it.
    QByteArray eeprom = SimulatedRadio::factoryEeprom();
    QString error;
    if (!eepromPath.isEmpty()) {
        // With --save and no file yet, the factory image is written out first. The radio then
        // starts from it, and later block writes have a file to replace.
        if (save && !QFileInfo::exists(eepromPath)) {
            if (!EepromFile::write(eepromPath, eeprom, &error)) {
                std::fprintf(stderr, "qdm-radio-sim: %s\n", qPrintable(error));
                return 1;
            }
        } else if (const auto loaded = EepromFile::read(eepromPath, &error)) {
            eeprom = *loaded;
        } else {
            std::fprintf(stderr, "qdm-radio-sim: %s\n", qPrintable(error));
            return 1;
        }
        // savePath is left empty without --save, so block writes then stay in memory only.
        if (save)
            options.savePath = eepromPath;
    }

    // PtyHost keeps a reference to the radio. Declaring the radio first keeps it alive until the
    // host is destroyed.
    SimulatedRadio radio(eeprom, faults);
    PtyHost host(radio, options);
    // On a failed open, the host's destructor closes whatever descriptors were opened and removes
    // a link it made.
    if (!host.open(&error)) {
        std::fprintf(stderr, "qdm-radio-sim: %s\n", qPrintable(error));
        return 1;
    }

    // sa_flags stays zero, so SA_RESTART is not set. A blocked poll therefore returns with EINTR
    // when a signal arrives, and the loop sees the new flag at once.
    struct sigaction action
    {
    };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SIGINT and SIGTERM both end the run loop, which then returns 0.
    for (int signal : {SIGINT, SIGTERM})
        ::sigaction(signal, &action, nullptr);
    // A hang-up is the radio's power cycle, not its end.
    action.sa_handler = onHangUpSignal;
    ::sigaction(SIGHUP, &action, nullptr);
    // With SIGPIPE ignored, a write to a closed side fails with an error instead of killing the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    // stdout to a pipe is block-buffered, so the device line is flushed at once rather than held
    // until exit.
    std::printf("%s\n", qPrintable(host.slavePath()));
    std::fflush(stdout);
    // run() returns 0 when stopped or after a fault hang-up, and 1 when polling fails.
    return host.run();
}
