#include "app/YSettingsFiles.h"

#include "core/YException.h"
#include "core/values/YVariant.h"
#include "system/streams/YFileStream.h"
#include "xml/YXMLItem.h"

void LoadSettingsDocument(YXMLItem& document, const YString& path, const char* rootName) {
    const YString root = YString::FromCString(rootName);
    try {
        YFileStream file(path, YFileStream::kRead);
        document.LoadFromStream(file);
        // Another program's document under our name holds none of our keys: the program starts
        // from the defaults rather than reading its attributes as settings.
        if (document.GetName().CompareNoCase(root) != 0) document.Clear();
    } catch (const YException&) {
        // First start, or a file that cannot be read: the program starts from the defaults, and
        // a half-read document is not kept.
        document.Clear();
    }
    document.SetName(root);
}

int32_t ReadSettingFlag(YXMLItem& root, const char* key, int32_t fallback) {
    if (!root.HasAttribute(YHashedString(key))) return fallback;
    return root.GetCachedAttribute().ToInt32();
}

YString ReadSettingText(YXMLItem& root, const char* key, const YString& fallback) {
    if (!root.HasAttribute(YHashedString(key))) return fallback;
    return root.GetCachedAttribute().ToText();
}

double ReadSettingDouble(YXMLItem& root, const char* key, double fallback) {
    if (!root.HasAttribute(YHashedString(key))) return fallback;
    return root.GetCachedAttribute().ToDouble();
}

namespace {

template <class Checks, class Visit> void ForEachCheck(Checks& checks, Visit visit) {
    visit("CheckBeta", checks.beta);
    visit("CheckFNRInstr", checks.fnrInstruments);
    visit("CheckVST", checks.vst);
    visit("CheckVST3", checks.vst3);
    visit("CheckAAX", checks.aax);
    visit("CheckAutoPkgUpdate", checks.autoPackageUpdate);
    visit("CheckAutoSelfUpdate", checks.autoSelfUpdate);
    visit("CheckOffInstallerPC", checks.offlinePC);
    visit("CheckOffInstallerMac", checks.offlineMac);
}

} // namespace

void YApplicationChecks::Read(YXMLItem& root) {
    // As the check boxes read them: the lowest byte of the stored integer decides.
    ForEachCheck(*this,
                 [&](const char* key, int32_t& value) { value = (ReadSettingFlag(root, key, value) & 0xFF) != 0 ? 1 : 0; });
}

void YApplicationChecks::Write(YXMLItem& root) const {
    ForEachCheck(*this, [&](const char* key, const int32_t& value) {
        YVariant flag;
        flag.SetInt32(value != 0 ? 1 : 0);
        root.SetAttribute(YHashedString(key), flag);
    });
}
