#include "core/containers/YFileTypeList.h"

#include <memory>

YFileType::YFileType(const YString& description, const YString& extensions) : m_description(description) {
    extensions.Split(";", m_extensions);
}

YFileType& YFileTypeList::Add(const YString& description, const YString& extensions) {
    auto type = std::make_unique<YFileType>(description, extensions);
    m_types.Add(type.get());
    return *type.release();
}
