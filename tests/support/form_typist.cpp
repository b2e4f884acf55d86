/*
 * Turns a key string into keystrokes on whichever widget has the focus at each step, so a Tab that
 * moves the focus sends the next key to the next box. type() walks the string and hands each
 * braced token to typeToken(). It drains posted events after every key. A bad token or a missing
 * focus records a test failure and stops typing at once.
 */
#include "support/form_typist.h"

#include <QApplication>
#include <QClipboard>
#include <QHash>
#include <QLineEdit>
#include <QTest>

namespace FormTypist {
namespace {

bool typeToken(QWidget* target, const QString& token)
{
    // Key names accepted inside braces; any other name fails the test.
    static const QHash<QString, Qt::Key> named{
        {QStringLiteral("Tab"), Qt::Key_Tab},        {QStringLiteral("Esc"), Qt::Key_Escape},
        {QStringLiteral("Bksp"), Qt::Key_Backspace}, {QStringLiteral("Del"), Qt::Key_Delete},
        {QStringLiteral("Enter"), Qt::Key_Return},   {QStringLiteral("End"), Qt::Key_End},
        {QStringLiteral("Home"), Qt::Key_Home},      {QStringLiteral("Left"), Qt::Key_Left},
        {QStringLiteral("Right"), Qt::Key_Right},
    };
    if (token.startsWith(QLatin1String("Paste:"))) {
        auto* edit = qobject_cast<QLineEdit*>(target);
        if (!edit) {
            QTest::qFail("paste needs a focused text box", __FILE__, __LINE__);
            return false;
        }
        // mid(6) drops the "Paste:" prefix, so {Paste:12} puts "12" on the clipboard.
        QApplication::clipboard()->setText(token.mid(6));
        edit->paste();
        return true;
    }
    if (token.startsWith(QLatin1String("Ctrl+")) && token.size() == 6 && token.at(5).isUpper()) {
        // Letter keys are consecutive, so Ctrl+V gives Key_A + 21, which is Key_V.
        const auto letter = Qt::Key(Qt::Key_A + (token.at(5).unicode() - u'A'));
        QTest::keyClick(target, letter, Qt::ControlModifier);
        return true;
    }
    if (!named.contains(token)) {
        QTest::qFail(qPrintable(QStringLiteral("unknown key {%1}").arg(token)), __FILE__, __LINE__);
        return false;
    }
    QTest::keyClick(target, named.value(token));
    return true;
}

} // namespace

bool type(const QString& keys)
{
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // Fetched anew for each key, since the previous key may have moved the focus.
        QWidget* target = QApplication::focusWidget();
        if (!target) {
            QTest::qFail("no control has the focus", __FILE__, __LINE__);
            return false;
        }
        if (keys.at(i) == QLatin1Char('{')) {
            const qsizetype end = keys.indexOf(QLatin1Char('}'), i);
            if (end < 0) {
                QTest::qFail("unclosed {", __FILE__, __LINE__);
                return false;
            }
            if (!typeToken(target, keys.mid(i + 1, end - i - 1)))
                return false;
            // Jumps to the closing brace, and the loop's ++i then steps past it: {Tab} at i=0 ends
            // at i=4.
            i = end;
        } else {
            QTest::keyClick(target, keys.at(i).toLatin1());
        }
        // First what the key queued (a move to the next box), then what that queued in turn
        // (the message for a value left out of range).
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
    }
    return true;
}

} // namespace FormTypist
