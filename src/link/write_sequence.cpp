#include "link/write_sequence.h"

#include "core/image/parameter_image.h"
#include "link/image_transfer.h"

WriteSequence::Result WriteSequence::run(ImageTransfer& transfer, ParameterImage& image,
                                         const Edit& edit)
{
    Result result;
    const auto failed = [&result](const LinkResult& step) {
        result.notices += step.notices;
        if (step.failure == LinkResult::Failure::Aborted) {
            result.outcome = Outcome::Aborted;
            return true;
        }
        if (!step.ok()) {
            result.outcome = Outcome::Failed;
            result.wire = step.wire;
            result.message = tr("Unable to write QDM.  Please cycle power and try again.");
            return true;
        }
        return false;
    };

    if (failed(transfer.enterConfigurationMode()))
        return result;
    if (failed(transfer.readImage(image, {.verify = false, .modeEntered = true})))
        return result;
    if (const auto refusal = edit(image)) {
        result.outcome = Outcome::Refused;
        result.message = *refusal;
        return result;
    }
    if (failed(transfer.writeImage(image, true)))
        return result;
    if (failed(transfer.readImage(image, {.verify = true, .modeEntered = true})))
        return result;

    if (transfer.readBackMismatch()) {
        result.outcome = Outcome::Corrupted;
        result.message = tr("EEPROM corrupted! Contact technical support for assistance.");
    } else {
        result.outcome = Outcome::Updated;
        result.message = tr("EEPROM successfully updated.  Power must be cycled on the QDM "
                            "before changes will take effect.");
    }
    return result;
}
