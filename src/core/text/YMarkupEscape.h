#pragma once

#include "core/text/YString.h"

// The text with the markup's special characters written as entities ("&amp;", "&lt;", "&gt;"), so
// that a name from a file or a server is shown as it is and never read as tags.
YString EscapeMarkup(const YString& text);
