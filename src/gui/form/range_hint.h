#pragma once

#include <QObject>
#include <QPointer>

class QLineEdit;

// A range hint ("Range: 16 - 47") is a small box lying over the right end of its field, so a
// click on that end of the field lands in the hint. The hint stands in for its field: a
// click there enters the field as any way in does (its text remembered and selected), and
// whatever is typed goes on in the field. The hint's own text never changes, and it stays
// out of the tab order.
class RangeHint : public QObject
{
    Q_OBJECT

public:
    RangeHint(QLineEdit* hint, QLineEdit* field, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QLineEdit> m_field;
};
