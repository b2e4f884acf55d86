/*
 * Gives every message box the same title, icon and text format, and hands it to a replaceable
 * presenter, which by default runs the box modally and returns the pressed button. show() offers
 * OK or OK and Cancel and reports OK; offer() may add a renamed Open button and reports whether
 * that was chosen. setPresenter swaps the presenter and returns the one it replaced.
 */
#include "gui/form/messages.h"

#include <QAbstractButton>
#include <QCoreApplication>

namespace Messages {
namespace {

QMessageBox::StandardButton execBox(QMessageBox& box)
{
    // With standard buttons, exec() returns the pressed button's StandardButton value as an int.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

Presenter& presenter()
{
    // A function-local static, created on first use, so every box in the program goes through the
    // one current presenter.
    static Presenter current = execBox;
    return current;
}

// What every box of the program has: its title, no icon, the message as plain text.
void dress(QMessageBox& box, const QString& text)
{
    box.setWindowTitle(QCoreApplication::translate("Messages", "QDM Data Utility"));
    box.setIcon(QMessageBox::NoIcon);
    box.setText(text);
    // Plain text keeps characters such as < in a message from being read as markup.
    box.setTextFormat(Qt::PlainText);
}

} // namespace

bool show(QWidget* parent, const QString& text, Buttons buttons, const QString& details,
          const QString& informative)
{
    QMessageBox box(parent);
    dress(box, text);
    if (!informative.isEmpty())
        box.setInformativeText(informative);
    if (!details.isEmpty())
        box.setDetailedText(details);
    if (buttons == Buttons::OkCancel) {
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        // Escape then answers Cancel, which show() reports as false.
        box.setEscapeButton(QMessageBox::Cancel);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    box.setDefaultButton(QMessageBox::Ok);
    return presenter()(box) == QMessageBox::Ok;
}

bool offer(QWidget* parent, const QString& text, const QString& informative,
           const QString& offerCaption)
{
    QMessageBox box(parent);
    dress(box, text);
    box.setInformativeText(informative);
    // The offer rides on the Open button, so that the presenter can tell it from OK.
    box.setStandardButtons(offerCaption.isEmpty() ? QMessageBox::Ok
                                                  : QMessageBox::Ok | QMessageBox::Open);
    if (!offerCaption.isEmpty())
        box.button(QMessageBox::Open)->setText(offerCaption);
    box.setDefaultButton(QMessageBox::Ok);
    // Escape answers OK, so dismissing the box never takes the offer.
    box.setEscapeButton(QMessageBox::Ok);
    return presenter()(box) == QMessageBox::Open;
}

QString silentRadioHint()
{
    return QCoreApplication::translate(
        "Messages", "Nothing came back from the radio: the PC's baud rate may not be the "
                    "radio's interface baud rate.  Locate Radio finds the radio on any port at "
                    "any rate.");
}

Presenter setPresenter(Presenter next)
{
    Presenter previous = presenter();
    // Calling an empty std::function throws, so an empty argument brings back the exec presenter.
    presenter() = next ? std::move(next) : Presenter(execBox);
    return previous;
}

} // namespace Messages
