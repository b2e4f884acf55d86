/*
 * Sets a widget by type: line edit text, check box on only for "on", combo box index parsed from
 * the value.
 */
#include "support/control_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

void setControl(QWidget* widget, const QString& value)
{
    if (auto* box = qobject_cast<QLineEdit*>(widget)) {
        box->show();
        box->setText(value);
    } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
        check->setChecked(value == QLatin1String("on"));
    } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
        list->setCurrentIndex(value.toInt());
    }
}
