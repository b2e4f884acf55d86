#include "gui/form/range_hint.h"

#include <QLineEdit>

namespace RangeHint {

void passFocus(QLineEdit* hint, QLineEdit* field)
{
    QObject::connect(hint, &QLineEdit::textChanged, field,
                     [field] { field->setFocus(Qt::OtherFocusReason); });
}

} // namespace RangeHint
