// Fuzz target: recognising the radio's answer in the receive buffer (AnswerMatch).
//
// Input: byte 0 the extra count and byte 2 the data start (each read as a signed byte, so
// nonsense values come too), byte 1 the length of the prefix, then the prefix, then the
// receive buffer.
//
// Properties: the match agrees with the rule written out as an anchored pattern (the prefix's
// bytes stand for themselves, then exactly `extra` bytes of any value, nothing more); the data
// part is exactly the tail of the answer; and for every command the radio is sent, a buffer
// that matches its answer gives the data part the transfer relies on (64 bytes for a block
// read, nothing otherwise), so a matched answer can never spill over the image.

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

#include <cstdint>

#include "fuzz_check.h"
#include "core/protocol/answer_match.h"
#include "core/protocol/radio_protocol.h"

namespace {

// The matching rule as a pattern over the bytes read as Latin-1 characters: independent of
// AnswerMatch's own comparison.
bool patternMatches(const QByteArray& buffer, const QByteArray& prefix, int extraCount)
{
    if (extraCount < 0)
        return false;
    // Every prefix byte as a \x{..} escape: QRegularExpression::escape() writes NUL as \0,
    // which swallows a following digit as part of an octal number.
    QString literal;
    for (const char byte : prefix)
        literal += QStringLiteral("\\x{%1}").arg(quint8(byte), 2, 16, QLatin1Char('0'));
    const QRegularExpression pattern(QStringLiteral("\\A%1.{%2}\\z").arg(literal).arg(extraCount),
                                     QRegularExpression::DotMatchesEverythingOption);
    FUZZ_CHECK(pattern.isValid());
    return pattern.match(QString::fromLatin1(buffer)).hasMatch();
}

void checkDataPart(const QByteArray& answer, int dataStart)
{
    const QByteArray data = AnswerMatch::dataPart(answer, dataStart);
    if (dataStart < 1 || dataStart > answer.size())
        FUZZ_CHECK(data.isEmpty());
    else
        FUZZ_CHECK(data == answer.mid(dataStart - 1));
}

// A buffer that matched the answer of `command` must hand the transfer the data it expects.
void checkCommand(const QByteArray& buffer, const RadioProtocol::Command& command)
{
    if (!AnswerMatch::matches(buffer, command.prefix, command.extraCount))
        return;
    FUZZ_CHECK(buffer.startsWith(command.prefix));
    const QByteArray data = AnswerMatch::dataPart(buffer, command.dataStart);
    FUZZ_CHECK(data.size() == (command.dataStart > 0 ? RadioProtocol::BlockLength : 0));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    if (size < 3)
        return 0;
    const int extraCount = static_cast<std::int8_t>(bytes[0]);
    const int dataStart = static_cast<std::int8_t>(bytes[2]);
    const auto rest = static_cast<qsizetype>(size - 3);
    const qsizetype prefixLength = qMin<qsizetype>(bytes[1], rest);
    const auto* text = reinterpret_cast<const char*>(bytes + 3);
    const QByteArray prefix(text, prefixLength);
    const QByteArray buffer(text + prefixLength, rest - prefixLength);

    const bool matched = AnswerMatch::matches(buffer, prefix, extraCount);
    FUZZ_CHECK(matched == patternMatches(buffer, prefix, extraCount));
    if (matched) {
        // A byte too many, after or before, spoils the answer.
        FUZZ_CHECK(!AnswerMatch::matches(QByteArray(buffer + '\0'), prefix, extraCount));
        FUZZ_CHECK(
            !AnswerMatch::matches(QByteArray(QByteArray(1, '\0') + buffer), prefix, extraCount));
        checkDataPart(buffer, dataStart);
    }
    if (extraCount >= 0) {
        // The prefix followed by exactly `extraCount` bytes of any value is the answer.
        QByteArray answer = prefix + buffer.left(extraCount);
        answer.resize(prefix.size() + extraCount, '\x5A');
        FUZZ_CHECK(AnswerMatch::matches(answer, prefix, extraCount));
        checkDataPart(answer, dataStart);
    }
    checkDataPart(buffer, dataStart);

    // The buffer as the answer to each command the radio is sent.
    checkCommand(buffer, RadioProtocol::enterConfiguration());
    checkCommand(buffer, RadioProtocol::leaveConfiguration());
    for (int block = 0; block < RadioProtocol::BlockCount; ++block) {
        const int address = RadioProtocol::blockAddress(block);
        checkCommand(buffer, RadioProtocol::readBlock(address));
        checkCommand(buffer,
                     RadioProtocol::writeBlock(
                         address, prefix.leftJustified(RadioProtocol::BlockLength, '\0', true)));
    }
    return 0;
}
