#include "core/rules/field_rule.h"

#include <QCoreApplication>
#include <QtGlobal>

namespace {

using Base = FieldRule::Base;

constexpr char16_t Backspace = 8;
constexpr char16_t Escape = 27;

bool isDecimalDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool isUpperHexDigit(char16_t c)
{
    return isDecimalDigit(c) || (c >= u'A' && c <= u'F');
}

} // namespace

FieldRule FieldRule::number(int minimum, int maximum, const char* message)
{
    FieldRule s;
    s.minimum = minimum;
    s.maximum = maximum;
    s.message = message;
    return s;
}

FieldRule FieldRule::hexByte(bool mayStayEmpty, const char* message)
{
    FieldRule s;
    s.base = Base::Hexadecimal;
    s.keyLimit = 2;
    s.autoAdvance = true;
    s.escSelectsAll = true;
    s.mayStayEmpty = mayStayEmpty;
    s.message = message;
    return s;
}

bool FieldRule::isAllowed(char16_t code) const
{
    return base == Base::Decimal ? isDecimalDigit(code) : isUpperHexDigit(code);
}

FieldRule::KeyVerdict FieldRule::filterKey(char16_t code, qsizetype length,
                                           qsizetype selectionLength) const
{
    KeyVerdict v;
    char16_t k = code;
    // Address boxes take small letters as their capitals.
    if (base == Base::Hexadecimal && k >= u'a' && k <= u'z')
        k = static_cast<char16_t>(k - u'a' + u'A');

    // Esc puts back the text the box had on entry and goes no further itself.
    if (k == Escape) {
        v.restoreSaved = true;
        return v;
    }
    if (selectionLength == 0 && k != Backspace) {
        if (length >= keyLimit || !isAllowed(k))
            k = 0;
        // A group box one short of full moves on after this key, whether the key went in
        // or not, so that a whole address or key can be typed without Tab.
        if (autoAdvance && length == keyLimit - 1)
            v.advance = true;
    }
    if (selectionLength > 0 && k != Backspace && !isAllowed(k))
        k = 0;
    // With a selection an allowed character replaces it, so a full box can be overtyped.
    v.code = k;
    return v;
}

FieldRule::LeaveVerdict FieldRule::checkLeave(const QString& text, int timeoutMinimum) const
{
    using Outcome = LeaveVerdict::Outcome;
    if (text.isEmpty())
        return mayStayEmpty ? LeaveVerdict{Outcome::Accept, QString()}
                            : LeaveVerdict{Outcome::RestoreSaved, QString()};

    // Only plain digits count as a number: pasted text with anything else in it (a sign,
    // blanks, letters) is refused like a value out of range.
    const bool hex = base == Base::Hexadecimal;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool ok = hex ? isUpperHexDigit(c.toUpper().unicode()) : isDecimalDigit(u);
        if (!ok)
            return {Outcome::Reject, QString()};
    }

    bool converted = false;
    const qulonglong value = text.toULongLong(&converted, hex ? 16 : 10);
    // A pasted run of digits too long for any integer is simply far out of range.
    if (!converted)
        return {Outcome::Reject, QString()};
    if (value > static_cast<qulonglong>(maximum) ||
        static_cast<int>(value) < lowerBound(timeoutMinimum))
        return {Outcome::Reject, QString()};

    if (hex)
        return {Outcome::Accept,
                QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper()};
    return {Outcome::Accept, QString::number(value)};
}

QString FieldRule::messageText(int timeoutMinimum) const
{
    const QString text = QCoreApplication::translate("FieldEditor", message);
    return minimumIsTimeout ? text.arg(lowerBound(timeoutMinimum)) : text;
}
