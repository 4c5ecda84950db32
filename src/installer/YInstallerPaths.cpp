#include "installer/YInstallerPaths.h"

#include "core/YException.h"
#include "core/format/YFormatter.h"

namespace {

bool IsPlainName(const YString& name, int32_t start, int32_t end) {
    const int32_t length = end - start;
    if (length <= 0) return false;
    if (length == 1 && name.GetAt(start) == u'.') return false;
    if (length == 2 && name.GetAt(start) == u'.' && name.GetAt(start + 1) == u'.') return false;
    for (int32_t i = start; i < end; ++i) {
        const char16_t c = name.GetAt(i);
        if (c == u'/' || c == u'\\' || c == u':' || c == 0) return false;
    }
    return true;
}

} // namespace

bool IsRelativePlainPath(const YString& path) {
    const int32_t length = path.GetLength();
    if (length == 0) return false;
    int32_t start = 0;
    for (int32_t i = 0; i <= length; ++i) {
        if (i < length && path.GetAt(i) != u'/') continue;
        if (!IsPlainName(path, start, i)) return false;
        start = i + 1;
    }
    return true;
}

void CheckRelativePackagePath(const YString& path) {
    if (!IsRelativePlainPath(path)) throw YException(YFormatter("Invalid package path \"{0}\".").AddText(path));
}

void CheckPlainName(const YString& name) {
    if (!IsPlainName(name, 0, name.GetLength()))
        throw YException(YFormatter("Invalid file name \"{0}\" in package.").AddText(name));
}
