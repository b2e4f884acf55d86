#pragma once

#include <QString>

// What one numeric box of the parameter form accepts: its key filter, how its text is
// normalised when the focus leaves it, its range and the message for a value outside it.
// Every numeric box is edited by the one FieldEditor from the rule of its parameter's row in
// the ParameterCatalogue.
struct FieldRule
{
    enum class Base
    {
        Decimal,
        Hexadecimal
    };

    Base base = Base::Decimal;
    int keyLimit = 3;              // characters the key filter lets into a box without a selection
    bool autoAdvance = false;      // group boxes move the focus on once full
    bool escSelectsAll = false;    // Esc selects the restored text
    bool mayStayEmpty = false;     // an emptied box keeps no text instead of getting it back
    bool minimumIsTimeout = false; // the lower bound is the interface-timeout minimum
    int minimum = 0;
    int maximum = 255;
    // Message for a value out of range, untranslated (context "FieldEditor"); "%1" stands
    // for the minimum where the message names it.
    const char* message = "";

    // A decimal box of up to three digits.
    [[nodiscard]] static FieldRule number(int minimum, int maximum, const char* message);
    // One two-digit hexadecimal box of a group (an address), 00 to FF.
    [[nodiscard]] static FieldRule hexByte(bool mayStayEmpty, const char* message);

    // The lower bound in force, given the interface-timeout minimum of the moment.
    [[nodiscard]] int lowerBound(int timeoutMinimum) const
    {
        return minimumIsTimeout ? timeoutMinimum : minimum;
    }

    // Key filter. code is the typed character (8 Backspace, 27 Esc, control codes included);
    // length and selectionLength describe the box before the key.
    struct KeyVerdict
    {
        char16_t code = 0;         // the character to let through; 0 discards the key
        bool restoreSaved = false; // Esc: the box gets back the text it had on entry
        bool advance = false;      // move the focus on once this key has been handled
    };
    [[nodiscard]] KeyVerdict filterKey(char16_t code, qsizetype length,
                                       qsizetype selectionLength) const;

    // Check on leaving a box.
    struct LeaveVerdict
    {
        enum class Outcome
        {
            Accept,       // text is the box's new text (normalised)
            RestoreSaved, // the box was left empty: it silently gets back its text from entry
            Reject,       // out of range or not a number: text from entry back, and the message
        };
        Outcome outcome = Outcome::Accept;
        QString text;
    };
    [[nodiscard]] LeaveVerdict checkLeave(const QString& text, int timeoutMinimum) const;

    [[nodiscard]] bool isAllowed(char16_t code) const;

    // The message for a value out of range, translated, with the lower bound in force filled
    // in where the message names it.
    [[nodiscard]] QString messageText(int timeoutMinimum) const;
};
