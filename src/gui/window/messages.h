#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

// Every message the program shows goes through here: a modal box titled "QDM Data Utility",
// no icon, OK only (OK and Cancel for confirmations).
namespace Messages {

enum class Buttons { Ok, OkCancel };

// Shows the message and returns true when the user answered OK. The optional details go
// into the box's detailed text (the system's reason behind a failure); the informative text
// is shown in the box itself, under the message (what to do about it, where a file went).
bool show(QWidget* parent, const QString& text, Buttons buttons = Buttons::Ok,
          const QString& details = {}, const QString& informative = {});

// Said in the box when the radio sent nothing back at all: at the wrong rate it stays silent,
// and power-cycling does not change that.
[[nodiscard]] QString silentRadioHint();

// Shows the message with OK and, unless offerCaption is empty, a second button of that
// caption that offers something more (Help's manual). informative is a further paragraph in
// the box itself. Returns true when the user chose the offer.
bool offer(QWidget* parent, const QString& text, const QString& informative,
           const QString& offerCaption);

// How a prepared box is put in front of the user; exec() unless a test replaces it to read
// the box and answer it. Returns the previous presenter.
using Presenter = std::function<QMessageBox::StandardButton(QMessageBox&)>;
Presenter setPresenter(Presenter presenter);

} // namespace Messages
