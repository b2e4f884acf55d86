#pragma once

#include <QByteArray>
#include <QByteArrayView>

// How the program recognises the radio's answer in the receive buffer.
//
// The buffer matches when it holds exactly the prefix followed by `extraCount` further bytes
// of any value: nothing before the prefix and nothing after the extra bytes. Every byte of the
// prefix counts as itself, whatever its value ('?', '*', '[' and '#' included). A buffer that
// is still short simply has not matched yet; one with a byte too many never will, even when
// the right answer is inside it.
namespace AnswerMatch {

[[nodiscard]] bool matches(QByteArrayView buffer, QByteArrayView prefix, int extraCount);

// Whether the buffer ends with the answer (the prefix and `extraCount` further bytes), whatever
// came before it: the answer to a command whose wait was given up may still come first.
[[nodiscard]] bool endsWithAnswer(QByteArrayView buffer, QByteArrayView prefix, int extraCount);

// The data part of a matched answer: from the 1-based position `dataStart` to the end.
// A `dataStart` of 0 (or beyond the answer) gives nothing.
[[nodiscard]] QByteArray dataPart(QByteArrayView answer, int dataStart);

} // namespace AnswerMatch
