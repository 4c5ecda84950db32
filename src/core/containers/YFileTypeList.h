#pragma once

#include "core/containers/YPointerArray.h"
#include "core/text/YString.h"
#include "core/text/YStringArray.h"

#include <cstdint>

// One kind of file a file window or a file search offers: a description and the extensions that
// belong to it, without their dots, in the order given.
class YFileType {
public:
    // The extensions come from a ";"-separated list ("wav;rf64;yaf").
    YFileType(const YString& description, const YString& extensions);
    virtual ~YFileType() = default;

    const YString& GetDescription() const { return m_description; }
    const YStringArray& GetExtensions() const { return m_extensions; }
    // Whether the file's extension (after the last "." of its name) is one of the type's,
    // compared without case.
    bool Accepts(const YString& fileName) const;

private:
    YString m_description;
    YStringArray m_extensions;
};

// A list of file types that deletes its entries when it goes.
class YFileTypeList {
public:
    YFileTypeList() noexcept = default;
    YFileTypeList(const YFileTypeList&) = delete;
    YFileTypeList& operator=(const YFileTypeList&) = delete;

    // Appends a new entry made from the description and the ";"-separated extensions.
    YFileType& Add(const YString& description, const YString& extensions);

    // Deletes every entry.
    void Clear() noexcept { m_types.DeleteAll(); }
    // Whether one of the entries accepts the file: the list as the filter of a file search.
    bool Accepts(const YString& fileName) const;

    int32_t GetCount() const { return m_types.GetCount(); }
    // Unchecked access; the index must lie in [0, count).
    const YFileType& operator[](int32_t index) const { return *m_types[index]; }

private:
    YOwnedArray<YFileType> m_types;
};
