#include "core/containers/YFileTypeList.h"

#include <memory>

YFileType::YFileType(const YString& description, const YString& extensions) : m_description(description) {
    extensions.Split(";", m_extensions);
}

namespace {
// The extension of the file's name without its dot, or empty when the name has none (a dot in a
// folder name does not count).
YString ExtensionOf(const YString& fileName) {
    for (int32_t i = fileName.GetLength() - 1; i >= 0; --i) {
        const char16_t c = fileName.GetAt(i);
        if (c == u'/') break;
        if (c == u'.') return fileName.Mid(i + 1, fileName.GetLength() - i - 1);
    }
    return {};
}
} // namespace

bool YFileType::Accepts(const YString& fileName) const {
    const YString extension = ExtensionOf(fileName);
    if (extension.IsEmpty()) return false;
    for (const YString& own : m_extensions)
        if (own.CompareNoCase(extension) == 0) return true;
    return false;
}

bool YFileTypeList::Accepts(const YString& fileName) const {
    for (int32_t i = 0; i < m_types.GetCount(); ++i)
        if (m_types[i]->Accepts(fileName)) return true;
    return false;
}

YFileType& YFileTypeList::Add(const YString& description, const YString& extensions) {
    auto type = std::make_unique<YFileType>(description, extensions);
    m_types.Add(type.get());
    return *type.release();
}
