#pragma once

// Where the suite's kept pictures lie: PNG files in its data folder.

#include "support/TestPaths.h"

#include <cstdint>
#include <string>

// The kept picture of the name (the file name without ".png").
inline std::string KeptPicturePath(const std::string& name) {
    return std::string(KW_TEST_DATA_DIR) + "/" + name + ".png";
}

// The kept picture of a gallery painted at a scale, "<name><scale>x.png".
inline std::string KeptPicturePath(const std::string& name, int32_t scale) {
    return KeptPicturePath(name + std::to_string(scale) + "x");
}
