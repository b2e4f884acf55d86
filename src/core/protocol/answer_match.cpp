/*
 * Implements the exact-length answer test: matches compares the whole buffer, endsWithAnswer
 * applies that test to the buffer's tail only, and dataPart cuts a matched answer from a 1-based
 * position.
 */
#include "core/protocol/answer_match.h"

namespace AnswerMatch {

bool matches(QByteArrayView buffer, QByteArrayView prefix, int extraCount)
{
    if (extraCount < 0)
        return false;
    return buffer.size() == prefix.size() + extraCount && buffer.startsWith(prefix);
}

bool endsWithAnswer(QByteArrayView buffer, QByteArrayView prefix, int extraCount)
{
    if (extraCount < 0 || buffer.size() < prefix.size() + extraCount)
        return false;
    // Only the last prefix + extraCount bytes are tested, so stale bytes before the answer do not
    // spoil the match.
    return matches(buffer.last(prefix.size() + extraCount), prefix, extraCount);
}

QByteArray dataPart(QByteArrayView answer, int dataStart)
{
    if (dataStart < 1 || dataStart > answer.size())
        return {};
    return answer.sliced(dataStart - 1).toByteArray();
}

} // namespace AnswerMatch
