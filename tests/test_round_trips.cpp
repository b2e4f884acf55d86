#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "core/files/ee_format.h"
#include "core/image/checked_encoder.h"
#include "core/image/image_decoder.h"
#include "core/image/image_layout.h"
#include "core/rules/rate_math.h"
#include "gui/commands/parameter_files.h"
#include "gui/form/form_reader.h"
#include "gui/form/pending_changes.h"
#include "gui/window/main_window.h"
#include "support/message_recorder.h"
#include "support/random_configuration.h"

namespace L = ImageLayout;

namespace {

// Enough random configurations to meet every rate of every crystal, both ZN modes, both
// system configurations and all three roles many times over.
constexpr int Configurations = 320;

const QString Loaded = QStringLiteral("File successfully loaded.");
const QString Created = QStringLiteral("File successfully created.");

// Every value of a form, one line each, so that a difference reads as the field that differs.
QStringList lines(const FormValues& f)
{
    QStringList out{QStringLiteral("channel ") + f.rfChannel,
                    QStringLiteral("retries ") + f.txRetries,
                    QStringLiteral("broadcasts ") + f.broadcastAttempts,
                    QStringLiteral("system ") + f.systemId,
                    QStringLiteral("time-out ") + f.interfaceTimeout,
                    QStringLiteral("node ") + f.nodeNumber,
                    QStringLiteral("divisor ") + f.divisor,
                    QStringLiteral("rate ") + f.rateText,
                    QStringLiteral("destination ") +
                        QStringList(f.destAddr.begin(), f.destAddr.end()).join(' '),
                    QStringLiteral("key ") + QStringList(f.key.begin(), f.key.end()).join(' '),
                    QStringLiteral("role %1").arg(f.roleIndex)};
    for (const FormValues::MacEntry& mac : f.mac)
        out.append(QStringLiteral("MAC box %1 %2").arg(mac.text).arg(mac.shown));
    const auto flag = [&out](const char* name, bool on) {
        out.append(QLatin1String(name) + (on ? QStringLiteral(" on") : QStringLiteral(" off")));
    };
    flag("ZN mode", f.znMode);
    flag("modem mode", f.modemMode);
    flag("parity", f.parityEnable);
    flag("full duplex", f.fullDuplex);
    flag("RTS", f.rtsEnabled);
    flag("encryption", f.encryption);
    flag("point-to-multipoint", f.multiBuild);
    return out;
}

QString difference(const FormValues& expected, const FormValues& actual)
{
    const QStringList want = lines(expected);
    const QStringList got = lines(actual);
    QStringList out;
    for (int i = 0; i < want.size(); ++i) {
        if (want.at(i) != got.at(i))
            out.append(QStringLiteral("expected %1, shown %2").arg(want.at(i), got.at(i)));
    }
    return out.join(QStringLiteral("; "));
}

// Chooses a rate as the user does, so that the list's handling runs (for an unlisted rate, as
// a decode leaves the list).
void chooseRate(QComboBox& list, const QString& text)
{
    list.setCurrentIndex(-1);
    int index = list.findText(text);
    if (index < 0 || index >= RateMath::StandardRateCount) {
        if (list.count() > RateMath::StandardRateCount)
            list.removeItem(RateMath::StandardRateCount);
        list.addItem(text);
        index = list.count() - 1;
    }
    list.setCurrentIndex(index);
}

// Types the values into the window's form. `take` picks which groups of controls change; the
// others keep what they show.
void showForm(Ui::MainWindow& ui, const FormValues& f, const std::function<bool()>& take)
{
    if (take()) {
        chooseRate(*ui.KV_Baud_Comb_Box, f.rateText);
        ui.KV_BaudBox0->setEditText(f.divisor);
        ui.InterfaceTimeout_Box->setText(f.interfaceTimeout);
    }
    if (take())
        ui.InterfaceTimeout_Box->setText(f.interfaceTimeout);
    const QList<QPair<QLineEdit*, QString>> boxes{{ui.RFChan1, f.rfChannel},
                                                  {ui.TXRetries, f.txRetries},
                                                  {ui.BCastCount, f.broadcastAttempts},
                                                  {ui.sys1, f.systemId},
                                                  {ui.Text5, f.nodeNumber}};
    for (const auto& [box, text] : boxes) {
        if (take())
            box->setText(text);
    }
    QLineEdit* const dest[] = {ui.Box_DestAddr_0, ui.Box_DestAddr_1, ui.Box_DestAddr_2,
                               ui.Box_DestAddr_3, ui.Box_DestAddr_4, ui.Box_DestAddr_5};
    for (std::size_t i = 0; i < f.destAddr.size(); ++i) {
        if (take())
            dest[i]->setText(f.destAddr.at(i));
    }
    QLineEdit* const key[] = {ui.DES_0, ui.DES_1, ui.DES_2, ui.DES_3, ui.DES_4, ui.DES_5, ui.DES_6};
    for (std::size_t i = 0; i < f.key.size(); ++i) {
        if (take())
            key[i]->setText(f.key.at(i));
    }
    if (take())
        ui.CS_Box2->setCurrentIndex(f.roleIndex);
    const QList<QPair<QCheckBox*, bool>> checks{{ui.ZNMode_Check, f.znMode},
                                                {ui.ModemMode_Check, f.modemMode},
                                                {ui.ParityEnable_Check, f.parityEnable},
                                                {ui.FullDuplex_Check, f.fullDuplex},
                                                {ui.RTSEnabled_Check, f.rtsEnabled},
                                                {ui.DES_Check, f.encryption}};
    for (const auto& [check, on] : checks) {
        if (take())
            check->setChecked(on);
    }
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Round trips that must change nothing, as properties over many random configurations that
// the program itself could have written: an image shown in the form and encoded again, a form
// saved, loaded and saved again, defaults edited, saved and loaded. Each configuration has its
// own seed, named when it fails.
class TestRoundTrips : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void decodeThenEncode_data();
    void decodeThenEncode();
    void saveLoadSave();
    void defaultsEditedSaveLoad();

private:
    QTemporaryDir m_dir;
};

void TestRoundTrips::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
}

void TestRoundTrips::decodeThenEncode_data()
{
    QTest::addColumn<bool>("window");
    QTest::newRow("the window's form") << true;
    // qdm-cli decodes a file without a window and checks it against the rate's minimum.
    QTest::newRow("without a window, as qdm-cli") << false;
}

// An image decoded shows the values it was made from, and encoded over itself gives itself
// back, byte for byte.
void TestRoundTrips::decodeThenEncode()
{
    QFETCH(bool, window);

    MessageRecorder messages;
    MainWindow main(QStringLiteral("qdm-round-trips-test"));
    const int count = RandomConfiguration::count(Configurations);
    const quint32 first = RandomConfiguration::firstSeed();
    for (int i = 0; i < count; ++i) {
        const RandomConfiguration drawn(first + quint32(i));
        const QString about = drawn.describe();
        FormValues shown;
        int minimum = 0;
        if (window) {
            // One window for all: each decode meets the list as the one before left it.
            main.state().xtal = drawn.crystal();
            main.state().multiBuild = drawn.multiBuild();
            main.image() = drawn.image();
            QVERIFY2(main.decodeImage(), qPrintable(about));
            shown = FormReader::read(main.ui(), drawn.multiBuild());
            minimum = main.state().timeoutMinimum;
        } else {
            const auto decoded = ImageDecoder::decode(drawn.image(), drawn.crystal());
            QVERIFY2(decoded && decoded->roleValid, qPrintable(about));
            shown = decoded->form;
            shown.multiBuild = drawn.multiBuild();
            minimum = RateMath::minimumTimeoutFor(drawn.crystal(), shown.rateText);
        }
        QVERIFY2(messages.texts().isEmpty(),
                 qPrintable(about + QStringLiteral(": ") + messages.texts().join(' ')));
        const QString differs = difference(drawn.form(), shown);
        QVERIFY2(differs.isEmpty(), qPrintable(about + QStringLiteral(": ") + differs));

        ParameterImage again = drawn.image();
        const auto refused = CheckedEncoder::encode(shown, minimum, again);
        QVERIFY2(!refused, qPrintable(about + QStringLiteral(": ") + refused.value_or(QString())));
        QVERIFY2(again == drawn.image(), qPrintable(about));
    }
}

// A form laid over another radio's image, saved, loaded and saved again: the two files are the
// same, the first holds what Write Radio would have written, and the load shows the form.
void TestRoundTrips::saveLoadSave()
{
    MessageRecorder messages;
    MainWindow window(QStringLiteral("qdm-round-trips-test"));
    auto& ui = window.ui();
    QString next;
    QStringList offered;
    const auto pick = [&](const QString& name) -> std::optional<QString> {
        offered.append(name);
        return next;
    };
    window.parameterFiles().setPickers(pick, pick);
    const QString firstFile = m_dir.filePath(QStringLiteral("first.ee"));
    const QString secondFile = m_dir.filePath(QStringLiteral("second.ee"));

    const int count = RandomConfiguration::count(Configurations);
    const quint32 first = RandomConfiguration::firstSeed();
    for (int i = 0; i < count; ++i) {
        // The radio read earlier, and the form the user then made of it.
        const RandomConfiguration read(first + quint32(i) + 1000000U);
        const RandomConfiguration drawn(first + quint32(i));
        const QString about = drawn.describe() + QStringLiteral(" over ") + read.describe();
        window.state().xtal = read.crystal();
        window.state().multiBuild = drawn.multiBuild();
        window.image() = read.image();
        QVERIFY2(window.decodeImage(), qPrintable(about));
        window.state().xtal = drawn.crystal();
        showForm(ui, drawn.form(), [] { return true; });
        messages.clear();
        offered.clear();

        ParameterImage expected = read.image();
        QVERIFY2(!CheckedEncoder::encode(drawn.form(), window.state().timeoutMinimum, expected),
                 qPrintable(about));
        next = firstFile;
        ui.Command3_1->click();
        QVERIFY2(messages.texts() == QStringList{Created},
                 qPrintable(about + QStringLiteral(": ") + messages.texts().join(' ')));
        QVERIFY2(fileBytes(firstFile) == EeFormat::serialise(expected).value(), qPrintable(about));
        QVERIFY2(offered == QStringList{EeFormat::suggestedName(expected).value()},
                 qPrintable(about + QStringLiteral(": ") + offered.join(' ')));
        // Saving leaves the program's image as it was.
        QVERIFY2(window.image() == read.image(), qPrintable(about));

        const FormValues before = FormReader::read(ui, drawn.multiBuild());
        ui.Command4_1->click();
        FormValues after = FormReader::read(ui, drawn.multiBuild());
        // Outside ZN mode the node number is not saved: the box shows the file's last MAC byte.
        FormValues expectedForm = before;
        if (!before.znMode)
            expectedForm.nodeNumber = QString::number(expected.value(L::NodeNumber));
        const QString differs = difference(expectedForm, after);
        QVERIFY2(differs.isEmpty(), qPrintable(about + QStringLiteral(": ") + differs));

        next = secondFile;
        ui.Command3_1->click();
        QVERIFY2(messages.texts() == (QStringList{Created, Loaded, Created}),
                 qPrintable(about + QStringLiteral(": ") + messages.texts().join(' ')));
        QVERIFY2(fileBytes(secondFile) == fileBytes(firstFile), qPrintable(about));
    }
}

// Show Defaults, some fields edited, Save to File, Load File: the form shows what it showed.
void TestRoundTrips::defaultsEditedSaveLoad()
{
    MessageRecorder messages;
    MainWindow window(QStringLiteral("qdm-round-trips-test"));
    auto& ui = window.ui();
    const QString file = m_dir.filePath(QStringLiteral("prepared.ee"));
    window.parameterFiles().setPickers([&](const QString&) { return std::optional(file); },
                                       [&](const QString&) { return std::optional(file); });

    const int count = RandomConfiguration::count(Configurations);
    const quint32 first = RandomConfiguration::firstSeed();
    for (int i = 0; i < count; ++i) {
        const RandomConfiguration drawn(first + quint32(i));
        const QString about = drawn.describe();
        window.state().xtal = drawn.crystal();
        window.state().multiBuild = drawn.multiBuild();
        QFile::remove(file);
        messages.clear();

        ui.Command2->click();
        // Each group of fields is edited or left at its default, as the seed says.
        QRandomGenerator which(first + quint32(i));
        showForm(ui, drawn.form(), [&which] { return which.bounded(2) == 1; });
        const FormValues before = FormReader::read(ui, drawn.multiBuild());

        ui.Command3_1->click();
        ui.Command4_1->click();
        QVERIFY2(messages.texts() == (QStringList{Created, Loaded}),
                 qPrintable(about + QStringLiteral(": ") + messages.texts().join(' ')));
        FormValues expected = before;
        if (!before.znMode) // not saved: the box shows the defaults' last MAC byte
            expected.nodeNumber = QString::number(window.image().value(L::NodeNumber));
        const FormValues after = FormReader::read(ui, drawn.multiBuild());
        const QString differs = difference(expected, after);
        QVERIFY2(differs.isEmpty(), qPrintable(about + QStringLiteral(": ") + differs));
        QCOMPARE(window.pendingChanges().differing(), 0);
    }
}

QTEST_MAIN(TestRoundTrips)
#include "test_round_trips.moc"
