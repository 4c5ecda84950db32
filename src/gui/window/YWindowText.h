#pragma once

#include "core/text/YString.h"

#include <string>

// Texts between the framework (UTF-16) and the window layer (UTF-8).
std::string ToUTF8(const YString& text);
YString FromUTF8(const std::string& text);
