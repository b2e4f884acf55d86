#pragma once

class QString;
class QWidget;

// Sets a parameter control the way the user leaves it: a box's text (the box shown, as a
// hidden MAC box would be once revealed), a check box "on" or "off", a list's entry by its
// index. Other widgets are left as they are.
void setControl(QWidget* widget, const QString& value);
