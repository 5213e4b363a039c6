/*
 * Turns each refusing result of PrepareImageForWrite into the message and caption the user sees.
 * Any other result means the image may be used.
 */
#include "jobs/image_rejection.h"

#include "jobs/write_preparation.h"


bool ReportImageRejection(CJobContext& context, int preparation, const std::string& failure)
{
    switch (preparation) {
    case kImageTooShort:
        context.ShowMessage(kInvalidImageText, kTooShortCaption);
        return true;
    case kImageCannotOpen:
        context.ShowMessage(std::string(kInvalidImageText) +
                                (failure.empty() ? "" : "\n" + failure + "."),
                            kCannotOpenCaption);
        return true;
    case kImageUnpackFailed:
        context.ShowMessage("Unable to decompress the Image file", "Corrupt Compressed Image");
        return true;
    case kImageNoWorkSpace:
        // Here the image was not judged damaged: there was no room to unpack it, and the disk
        // stays untouched.
        context.ShowMessage("Unable to unpack the image: " + failure +
                                ".\nThe image itself was not found damaged. Nothing was "
                                "written to the disk.",
                            "File Error");
        return true;
    default:
        return false;
    }
}
