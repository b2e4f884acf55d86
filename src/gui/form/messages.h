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
// into the box's detailed text (the system's reason behind a failure).
bool show(QWidget* parent, const QString& text, Buttons buttons = Buttons::Ok,
          const QString& details = {});

// How a prepared box is put in front of the user; exec() unless a test replaces it to read
// the box and answer it. Returns the previous presenter.
using Presenter = std::function<QMessageBox::StandardButton(QMessageBox&)>;
Presenter setPresenter(Presenter presenter);

} // namespace Messages
