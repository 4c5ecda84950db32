#pragma once

#include "core/containers/YHashMap.h"
#include "core/text/YString.h"
#include "gui/drawing/raster/YBitmap.h"

#include <cstdint>
#include <functional>

// The process-wide registry of named pictures. An entry is the bytes of an image file (PNG, JPEG,
// TGA, YIMG ...) or, for names it does not hold, whatever the resource loader finds; its bitmap is
// decoded on first use and kept. Used from the GUI thread only.
class YImageResources {
public:
    // Fills the bitmap for a name the registry does not hold; false when there is no such picture.
    using Loader = std::function<bool(const YString& name, YBitmap& bitmap)>;

    static YImageResources& GetInstance();

    YImageResources() = default;
    YImageResources(const YImageResources&) = delete;
    YImageResources& operator=(const YImageResources&) = delete;

    void SetLoader(Loader loader) { m_loader = std::move(loader); }
    // Registers a picture by the bytes of its file, borrowed: they must outlive the registry's use.
    void Register(const YString& name, const void* data, int64_t size);
    // The picture, decoded on first use; null for an unknown name or bytes that do not decode (the
    // failure is not remembered, so a later call tries again).
    YBitmap* Find(const YString& name);
    // Calls the visitor for every picture decoded so far.
    void ForEachLoaded(const std::function<void(const YString& name, YBitmap& bitmap)>& visitor);
    void Clear();

private:
    struct Entry {
        virtual ~Entry() = default;
        YBitmap bitmap;
        const void* data = nullptr;
        int64_t size = 0;
        bool loaded = false;
    };

    YStringObjectMap<Entry> m_entries;
    Loader m_loader;
};
