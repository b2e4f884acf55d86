/*
 * Pairs each parameter's controls with its ParameterCatalogue row, and finds an entry again by the
 * row's name.
 */
#include "gui/form/form_controls.h"

#include <QWidget>

void FormControls::add(const char* name, QList<QWidget*> controls, QLabel* caption, QLineEdit* hint)
{
    m_entries.append(
        {&ParameterCatalogue::at(QLatin1String(name)), std::move(controls), caption, hint});
}

const FormControls::Entry& FormControls::at(const char* name) const
{
    for (const Entry& entry : m_entries) {
        // qstrcmp compares the characters, so any equal name matches, not only the catalogue's own
        // pointer.
        if (qstrcmp(entry.parameter->name, name) == 0)
            return entry;
    }
    qFatal("the form has no control for %s", name);
}
