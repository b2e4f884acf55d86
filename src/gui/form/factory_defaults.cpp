#include "gui/form/factory_defaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "core/image/parameter_image.h"
#include "gui/form/form_controls.h"

namespace FactoryDefaults {
namespace {

using Format = ParameterCatalogue::Format;

constexpr quint8 ObtainedMarker = 255;

// The entries with a default, of one kind of control.
template <class Control, class Set> void each(const FormControls& form, Set set)
{
    for (const FormControls::Entry& entry : form.entries()) {
        const ParameterCatalogue::Row& row = *entry.parameter;
        if (row.factoryDefault && qobject_cast<Control*>(entry.controls.constFirst()))
            set(row, entry.controls);
    }
}

} // namespace

void apply(const FormControls& form, ParameterImage& image, const AppSettings::Key& key)
{
    each<QCheckBox>(form, [](const ParameterCatalogue::Row& row, const QList<QWidget*>& c) {
        qobject_cast<QCheckBox*>(c.constFirst())
            ->setChecked(QLatin1String(row.factoryDefault) == ParameterCatalogue::onOff(true));
    });
    each<QComboBox>(form, [](const ParameterCatalogue::Row& row, const QList<QWidget*>& c) {
        auto* list = qobject_cast<QComboBox*>(c.constFirst());
        const QString value = QLatin1String(row.factoryDefault);
        if (row.format == Format::Role) {
            FormValues values;
            row.putParts(values, {value});
            list->setCurrentIndex(values.roleIndex);
            return;
        }
        // The rate list may already stand on its default. Its handler has to run all the
        // same, so that the divisor and the time-out field are those of the default rate and
        // not whatever was typed since: clearing the selection first makes the step a change.
        const int index = list->findText(value);
        if (list->currentIndex() == index)
            list->setCurrentIndex(-1);
        list->setCurrentIndex(index);
    });
    each<QLineEdit>(form, [](const ParameterCatalogue::Row& row, const QList<QWidget*>& c) {
        QString unused;
        const QStringList parts =
            row.parse(QLatin1String(row.factoryDefault), &unused).value_or(QStringList());
        for (int i = 0; i < c.size(); ++i)
            qobject_cast<QLineEdit*>(c.at(i))->setText(parts.value(i));
    });
    // The key's default is the user's own, from the settings.
    const QList<QLineEdit*> keyBoxes = form.controls<QLineEdit>("key");
    for (qsizetype i = 0; i < keyBoxes.size(); ++i)
        keyBoxes.at(i)->setText(QString::number(key.at(std::size_t(i))));

    image.fill(ObtainedMarker);
}

} // namespace FactoryDefaults
