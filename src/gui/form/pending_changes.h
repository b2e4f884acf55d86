#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include "core/image/form_values.h"

class ParameterImage;
class QLabel;
class QStatusBar;
class QWidget;
struct ProgramState;
namespace Ui {
class MainWindow;
}

// The form's pending changes: every field, check box and list whose value differs from the
// reference, the configuration the form was last filled from (a read, a loaded file, the
// defaults, or a successful write). Such a control is marked (ChangeMark), its tool tip adds
// the reference's value ("On the radio: 20"), and the status bar counts the parameters that
// differ. The marks follow every edit and clear when a new reference is set.
class PendingChanges : public QObject
{
    Q_OBJECT

public:
    enum class Source
    {
        Radio,    // read from the radio, or written to it
        File,     // a loaded ".ee" file
        Defaults, // Show Defaults
    };

    PendingChanges(Ui::MainWindow& ui, const ProgramState& state, QStatusBar& statusBar,
                   QObject* parent);

    // The image as the form shows it becomes the reference: after Read Radio, Load File and
    // a successful Write Radio.
    void referToImage(Source source, const ParameterImage& image);
    // The form as it stands becomes the reference: after Show Defaults.
    void referToForm(Source source);

    // After a decode that had to raise the image's interface time-out to the minimum for the
    // rate: the time-out's tool tip says so ("Raised to the minimum for 57600 bit/s") while
    // the field is marked and it and the rate list still show what the decode put there. An
    // empty rate: nothing was raised.
    void noteRaisedTimeout(const QString& rate);

    // How many parameters differ from the reference (an address or a key counts once).
    [[nodiscard]] int differing() const { return m_differing; }
    [[nodiscard]] bool isMarked(const QWidget* widget) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One control and how to find its value among the form's values.
    struct Watched
    {
        QWidget* widget = nullptr;
        int parameter = 0;
        QString tip; // the control's own tool tip
        std::function<QString(const FormValues&)> value;
        bool entry = false; // a MAC entry box: an empty box changes nothing
        bool marked = false;
    };

    void watch(QWidget* widget, int parameter, std::function<QString(const FormValues&)> value,
               bool entry = false);
    void setReference(Source source, const FormValues& reference);
    void update();
    [[nodiscard]] QString referenceLine(const QString& value) const;

    Ui::MainWindow& m_ui;
    const ProgramState& m_state;
    QLabel* m_status;
    QList<Watched> m_watched;
    std::optional<FormValues> m_reference;
    // The rate and time-out a decode showed after raising the time-out.
    struct RaisedTimeout
    {
        QString rate;
        QString timeout;
    };
    std::optional<RaisedTimeout> m_raised;
    Source m_source = Source::Radio;
    int m_differing = 0;
};
