/*
 * Lists a folder's files by extension, handing the directory listing a filter that compares the
 * end of each name with a dot and the extension.
 */
#include "gui/style/YStyleFolder.h"

#include "system/files/YFile.h"

namespace {
class ExtensionFilter final : public YFileNameFilter {
public:
    explicit ExtensionFilter(const YString& extension) : m_suffix(".") { m_suffix.Append(extension); }
    bool Accepts(const YString& name) override {
        const int32_t n = m_suffix.GetLength();
        // The strict comparison turns away a name that consists of nothing but the suffix.
        return name.GetLength() > n && name.Mid(name.GetLength() - n, n).CompareNoCase(m_suffix) == 0;
    }

private:
    YString m_suffix;
};
} // namespace

YStringArray ListFilesWithExtension(const YString& folder, const YString& extension) {
    YStringArray files;
    if (!YFile::DirectoryExists(folder)) return files;
    ExtensionFilter filter(extension);
    YFile::GetFileList(false, true, YString(), folder, false, files, &filter, nullptr);
    return files;
}
