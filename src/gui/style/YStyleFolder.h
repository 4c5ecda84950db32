#pragma once

#include "core/text/YStringArray.h"

// The files (not folders, not below) of the folder whose name ends in "." and the extension,
// compared without regard to case, in the listing's order; none for a missing folder.
YStringArray ListFilesWithExtension(const YString& folder, const YString& extension);
