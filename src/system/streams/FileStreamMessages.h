#pragma once

#include "core/text/YString.h"

// The file stream's failure messages, {0} the path and {1} the system's error text. Saves that
// replace a file go through other calls but report with the same texts, so that a failed save
// reads the same whichever way it was written.
inline constexpr YString kFileCreateFailure(
    "File \"{0}\" could not be created. Make sure there is no write-protected file already existing.\n"
    "Error: \"{1}\".");
inline constexpr YString kFileWriteFailure("Error writing to file \"{0}\", error \"{1}\".");
