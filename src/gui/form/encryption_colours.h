#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;

// The data-encryption check box greys the key label and the seven key boxes while encryption
// is off (the palette's disabled text colour) and shows them in the palette's text colour
// while it is on: black in a light scheme, light in a dark one. Only the colour changes: the
// key stays editable, so it can be prepared before encryption is switched on.
//
// The colours follow every change of the check box, by the user or by the program; until the
// first change the widgets keep their normal colours.
class EncryptionColours : public QObject
{
    Q_OBJECT

public:
    EncryptionColours(QCheckBox* check, QLabel* label, QList<QLineEdit*> boxes,
                      QObject* parent = nullptr);

private:
    void recolour(bool encryptionOn);

    QPointer<QLabel> m_label;
    QList<QPointer<QLineEdit>> m_boxes;
};
