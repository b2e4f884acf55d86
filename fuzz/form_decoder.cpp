// Fuzz target: showing an arbitrary image in the main window (FormDecoder), headless.
//
// Input: up to 256 bytes of image, address 0 first; addresses the input does not reach stay
// unset. Then 32 bytes whose set bits (bit a % 8 of byte a / 8) leave address a unset, then
// four bytes (little-endian) of the crystal frequency in hertz, kept within 1 .. 2^31 - 1 as
// the stored settings keep it.
//
// One window serves every input. Before each, a known image is decoded, so that the form
// starts from the same state whatever ran before. Properties: the decode never changes the
// image; it fails exactly when a value it must use is unset or the role is not 0, 1 or 2,
// showing the invalid-values message once; a failed role changes no control at all; the
// rate list keeps its ten standard entries and at most one extra; after a complete decode the
// divisor, channel, destination and captions show the image's bytes, and the form reads as the
// image does without a window (ImageDecoder).

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QSettings>
#include <QSignalBlocker>
#include <QTemporaryDir>

#include <cstdint>

#include "fuzz_check.h"
#include "gui/form/form_reader.h"
#include "core/image/image_decoder.h"
#include "core/image/image_layout.h"
#include "core/image/image_text.h"
#include "core/rules/rate_math.h"
#include "gui/window/main_window.h"
#include "gui/window/messages.h"

using namespace ImageLayout;

namespace {

const QString InvalidValues = QStringLiteral(
    "Some variables in the radio have invalid values.\r\nPlease contact technical support.");

struct Harness
{
    QTemporaryDir settingsDir;
    MainWindow* window = nullptr;
    QStringList messages;
};

Harness* harness = nullptr;

// Everything the window's controls show, by name.
QMap<QString, QString> formState(MainWindow& window)
{
    QMap<QString, QString> state;
    for (const QLineEdit* box : window.findChildren<QLineEdit*>())
        state.insert(box->objectName(), box->text());
    for (const QCheckBox* box : window.findChildren<QCheckBox*>())
        state.insert(box->objectName(), box->isChecked() ? QStringLiteral("1") : QString());
    for (const QComboBox* list : window.findChildren<QComboBox*>()) {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items.append(list->itemText(i));
        state.insert(list->objectName(), QString::number(list->currentIndex()) + QLatin1Char('|') +
                                             list->currentText() + QLatin1Char('|') +
                                             items.join(QLatin1Char(',')));
    }
    for (const QLabel* label : window.findChildren<QLabel*>())
        state.insert(label->objectName(), label->text());
    return state;
}

// Whether the decode can show this image: the role is 0, 1 or 2 and every entry that a step
// uses as a number is set. Entries that are only copied into a text field may be unset.
bool decodable(const ParameterImage& image)
{
    const auto set = [&image](int start, int length = 1) {
        for (int a = start; a < start + length; ++a) {
            if (!image.isSet(a))
                return false;
        }
        return true;
    };
    if (!set(Role) || image.value(Role) > 2)
        return false;
    return set(OptionsA) && set(FirmwareStart, FirmwareLength) && set(MacStart, MacLength) &&
           set(BaudDivisor) && set(ZnMode) && set(OptionsB) && set(ModemMode) &&
           set(ParityEnable) && set(DestAddrStart, DestAddrLength);
}

QString decimal(const ParameterImage& image, int address)
{
    return image.isSet(address) ? QString::number(image.value(address)) : QString();
}

// Brings the form to the same state before every input: the ten standard rates only, then a
// complete image with a server at 57600 baud.
void resetForm(MainWindow& window)
{
    QComboBox& rates = *window.ui().KV_Baud_Comb_Box;
    {
        const QSignalBlocker quiet(rates);
        while (rates.count() > RateMath::StandardRateCount)
            rates.removeItem(rates.count() - 1);
        rates.setCurrentIndex(-1);
    }
    window.state().xtal = RateMath::DefaultXtal;
    window.image().fill(0);
    window.image().set(Role, 1);
    window.image().set(BaudDivisor, 252);
    FUZZ_CHECK(window.decodeImage());
}

void checkCompleteDecode(MainWindow& window, const ParameterImage& image)
{
    Ui::MainWindow& ui = window.ui();
    FUZZ_CHECK(ui.KV_BaudBox0->currentText() == decimal(image, BaudDivisor));
    FUZZ_CHECK(ui.RFChan1->text() == decimal(image, RfChannel));
    FUZZ_CHECK(ui.sys1->text() == decimal(image, SystemId));
    FUZZ_CHECK(ui.Text5->text() == decimal(image, NodeNumber));
    FUZZ_CHECK(ui.DES_Check->isChecked() == ((image.value(OptionsA) & EncryptionBit) != 0));
    FUZZ_CHECK(ui.ZNMode_Check->isChecked() == (image.value(ZnMode) == ModeOn));
    FUZZ_CHECK(ui.CS_Box2->currentIndex() == image.value(Role) - 1);
    FUZZ_CHECK(ui.MAC_Label->text() == QStringLiteral("&MAC Address:  ") +
                                           ImageText::macText(*image.bytes(MacStart, MacLength)));
    FUZZ_CHECK(ui.Box_DestAddr_5->text() ==
               ImageText::hexByte(image.value(DestAddrStart + DestAddrLength - 1)));
    FUZZ_CHECK(ui.KV_Baud_Comb_Box->currentIndex() >= 0);

    // A complete image reads the same without a window: every field, and the three captions.
    // The time-out is the image's own unless it is below the minimum for the rate shown.
    const std::optional<DecodedImage> pure = ImageDecoder::decode(image, window.state().xtal);
    if (!image.isComplete()) {
        FUZZ_CHECK(!pure);
        return;
    }
    FUZZ_CHECK(pure && pure->roleValid);
    const FormValues shown = FormReader::read(ui, window.state().multiBuild);
    const FormValues& f = pure->form;
    FUZZ_CHECK(shown.rfChannel == f.rfChannel && shown.systemId == f.systemId);
    FUZZ_CHECK(shown.txRetries == f.txRetries && shown.broadcastAttempts == f.broadcastAttempts);
    FUZZ_CHECK(shown.nodeNumber == f.nodeNumber && shown.divisor == f.divisor);
    FUZZ_CHECK(shown.rateText == f.rateText);
    FUZZ_CHECK(shown.destAddr == f.destAddr && shown.key == f.key);
    FUZZ_CHECK(shown.roleIndex == f.roleIndex);
    const int minimum = RateMath::minimumTimeoutFor(window.state().xtal, shown.rateText);
    FUZZ_CHECK(shown.interfaceTimeout ==
               QString::number(qMax(int(image.value(InterfaceTimeout)), minimum)));
    FUZZ_CHECK(shown.encryption == f.encryption && shown.rtsEnabled == f.rtsEnabled &&
               shown.fullDuplex == f.fullDuplex && shown.modemMode == f.modemMode &&
               shown.parityEnable == f.parityEnable && shown.znMode == f.znMode);
    FUZZ_CHECK(ui.KV_Baud_Comb_Box->currentIndex() ==
               pure->rateIndex.value_or(RateMath::StandardRateCount));
    FUZZ_CHECK(ui.Firmware_Label->text() ==
               QStringLiteral("&Firmware Version:  ") + pure->firmware);
    if (pure->delivery)
        FUZZ_CHECK(ui.Delivery_Label->text() == DeliveryRule::caption(*pure->delivery));
}

void checkRateList(const QComboBox& rates)
{
    FUZZ_CHECK(rates.count() == RateMath::StandardRateCount ||
               rates.count() == RateMath::StandardRateCount + 1);
    for (int i = 0; i < RateMath::StandardRateCount; ++i)
        FUZZ_CHECK(rates.itemText(i) == RateMath::standardRates().at(i));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    // Both live for the whole run; the process ends without taking the window down.
    new QApplication(*argc, *argv);
    harness = new Harness;
    FUZZ_CHECK(harness->settingsDir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, harness->settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, harness->settingsDir.path());
    harness->window = new MainWindow(QStringLiteral("qdm-fuzz-form-decoder"));
    Messages::setPresenter([](QMessageBox& box) {
        harness->messages.append(box.text());
        return QMessageBox::Ok;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    MainWindow& window = *harness->window;
    resetForm(window);

    const auto unsetByMask = [&](int address) {
        const std::size_t at = ParameterImage::Size + address / 8;
        return at < size && (data[at] & (1u << (address % 8))) != 0;
    };
    ParameterImage image;
    for (int a = 0; a < ParameterImage::Size; ++a) {
        if (std::size_t(a) < size && !unsetByMask(a))
            image.set(a, data[a]);
    }
    int xtal = RateMath::DefaultXtal;
    if (size >= ParameterImage::Size + 32 + 4) {
        std::uint32_t raw = 0;
        for (int i = 3; i >= 0; --i)
            raw = (raw << 8) | data[ParameterImage::Size + 32 + i];
        xtal = int(1 + raw % 0x7FFFFFFFu);
    }

    window.image() = image;
    window.state().xtal = xtal;
    const QMap<QString, QString> before = formState(window);
    harness->messages.clear();

    const bool decoded = window.decodeImage();

    FUZZ_CHECK(window.image() == image);
    FUZZ_CHECK(decoded == decodable(image));
    FUZZ_CHECK(harness->messages.count(InvalidValues) == (decoded ? 0 : 1));
    checkRateList(*window.ui().KV_Baud_Comb_Box);
    if (!image.isSet(Role) || image.value(Role) > 2)
        FUZZ_CHECK(formState(window) == before); // the first step failed: nothing changed
    if (decoded)
        checkCompleteDecode(window, image);

    // Decoding the same image again gives the same outcome and still at most one extra rate.
    FUZZ_CHECK(window.decodeImage() == decoded);
    FUZZ_CHECK(window.image() == image);
    checkRateList(*window.ui().KV_Baud_Comb_Box);
    if (decoded)
        checkCompleteDecode(window, image);
    return 0;
}
