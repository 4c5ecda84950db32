#pragma once

#include "core/text/YString.h"

// Orders the keys of the file dialogs' maps as the file system names them: letter case does not
// tell two files or windows apart.
struct NoCaseLess {
    bool operator()(const YString& a, const YString& b) const { return a.CompareNoCase(b) < 0; }
};
