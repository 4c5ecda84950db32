/*
 * Gives the font tests their font paths, text conversion and a way to read a command's output.
 */
#pragma once

#include "core/text/YString.h"

#include "support/TempFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace fonttest {

namespace fs = std::filesystem;

inline const std::string kRobotoFolder = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/";
// Built from the folder above, which must stay defined first and keep its trailing slash.
inline const std::string kRoboto = kRobotoFolder + "Roboto-Regular.ttf";
inline const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

inline YString Text(const std::string& text) { return YString::FromCString(text.c_str()); }

// The output of a command run through the shell.
inline std::string Capture(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    // An empty result stands for a shell that could not be started.
    if (!pipe) return out;
    char buffer[4096];
    size_t read;
    while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, read);
    pclose(pipe);
    return out;
}

} // namespace fonttest
