#pragma once

#include "core/text/YString.h"

class YCaptionButton;
class YControl;
class YDocumentationContext;

// Cuts the control's part out of the window picture, writes it as a PNG into the images folder
// and answers the img attributes « src="images/NAME.png" width="W" » (empty without a picture).
YString SaveControlImage(YControl& control, YDocumentationContext& context, const YString& prefix);
// The picture of a caption button of the control's caption: the caption bar's button for it cut
// from the window picture, or else its icon painted alone; answers « src="images/NAME.png" »
// (empty without a window picture).
YString SaveCaptionButtonImage(YControl& control, YCaptionButton& button, YDocumentationContext& context,
                               const YString& prefix);
// The unique file name for NAME in the folder: NAME.png, then NAME0.png .. NAME999.png (the last
// overwritten when all exist).
YString UniqueImageName(const YString& folder, const YString& name);
// The width a picture is shown at: three quarters of its pixels, ties to even, at most 800.
int32_t ShownImageWidth(int32_t pixels);
// The user's screenshot of a window (Ctrl+Shift and a right click on its caption): a PNG named
// after the product with the first free two-digit number (00 to 99, the last overwritten) in
// "SCREENSHOTS/<product>" of the user's data folder. Failures are shown to the user. Answers the
// file written, empty after a failure.
YString SaveWindowScreenshot(YControl& control, const YString& productName);
