#include "gui/form/messages.h"

#include <QCoreApplication>

namespace Messages {
namespace {

QMessageBox::StandardButton execBox(QMessageBox& box)
{
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

Presenter& presenter()
{
    static Presenter current = execBox;
    return current;
}

} // namespace

bool show(QWidget* parent, const QString& text, Buttons buttons, const QString& details)
{
    QMessageBox box(parent);
    box.setWindowTitle(QCoreApplication::translate("Messages", "QDM Data Utility"));
    box.setIcon(QMessageBox::NoIcon);
    box.setText(text);
    box.setTextFormat(Qt::PlainText);
    if (!details.isEmpty())
        box.setDetailedText(details);
    if (buttons == Buttons::OkCancel) {
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    box.setDefaultButton(QMessageBox::Ok);
    return presenter()(box) == QMessageBox::Ok;
}

Presenter setPresenter(Presenter next)
{
    Presenter previous = presenter();
    presenter() = next ? std::move(next) : Presenter(execBox);
    return previous;
}

} // namespace Messages
