#pragma once

#include <QList>

#include "core/image/parameter_catalogue.h"

class QLabel;
class QLineEdit;
class QWidget;

// The parameter form's controls by parameter: the window builds this once from its control
// names, and everything that reads, fills, checks or marks the form walks it with the
// ParameterCatalogue instead of naming controls.
class FormControls
{
public:
    struct Entry
    {
        const ParameterCatalogue::Row* parameter = nullptr;
        // One per part of the value, in order: a box, check box, list or caption.
        QList<QWidget*> controls;
        QLabel* caption = nullptr; // the label in front of it
        QLineEdit* hint = nullptr; // the range hint inside its box
    };

    // Adds the controls of the catalogue's parameter `name`.
    void add(const char* name, QList<QWidget*> controls, QLabel* caption = nullptr,
             QLineEdit* hint = nullptr);

    [[nodiscard]] const QList<Entry>& entries() const { return m_entries; }
    // The entry of a parameter the form has; the program names only parameters it has.
    [[nodiscard]] const Entry& at(const char* name) const;

    // One control of a parameter, as its class.
    template <class T> [[nodiscard]] T* control(const char* name, int part = 0) const
    {
        return qobject_cast<T*>(at(name).controls.value(part));
    }
    // Every control of a parameter, as their class (the byte boxes of an address).
    template <class T> [[nodiscard]] QList<T*> controls(const char* name) const
    {
        QList<T*> found;
        for (QWidget* widget : at(name).controls)
            found.append(qobject_cast<T*>(widget));
        return found;
    }

private:
    QList<Entry> m_entries;
};
