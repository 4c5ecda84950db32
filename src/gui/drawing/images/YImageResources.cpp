/*
 * Hands out named pictures, decoding registered bytes on the first Find and asking the loader for
 * names it has no entry for. The loaded flag separates entries with a finished bitmap from those
 * that still hold only borrowed bytes.
 */
#include "gui/drawing/images/YImageResources.h"

#include "core/YException.h"
#include "gui/drawing/images/ImageReaders.h"
#include "core/streams/YMemoryStream.h"

YImageResources& YImageResources::GetInstance() {
    static YImageResources resources;
    return resources;
}

void YImageResources::Register(const YString& name, const void* data, int64_t size) {
    Entry* entry = m_entries.Find(name);
    if (!entry) {
        entry = new Entry;
        m_entries.Insert(name, entry);
    }
    // A name registered again keeps its entry object, so a pointer from an earlier Find now shows
    // an emptied bitmap until the next Find decodes the new bytes.
    entry->bitmap.Clear();
    entry->data = data;
    entry->size = size;
    entry->loaded = false;
}

YBitmap* YImageResources::Find(const YString& name) {
    Entry* entry = m_entries.Find(name);
    if (entry && entry->loaded) return &entry->bitmap;
    if (!entry) {
        YBitmap bitmap;
        if (!m_loader || !m_loader(name, bitmap)) return nullptr;
        entry = new Entry;
        m_entries.Insert(name, entry);
        entry->bitmap.Assign(bitmap);
        // This entry has no file bytes, so without the flag a later Find would try to decode a
        // null buffer.
        entry->loaded = true;
        return &entry->bitmap;
    }
    try {
        YMemoryStream stream;
        stream.AttachBuffer(entry->data, entry->size);
        images::ReadAnyImage(entry->bitmap, stream);
    } catch (const YException&) {
        return nullptr;
    }
    entry->loaded = true;
    return &entry->bitmap;
}

void YImageResources::ForEachLoaded(const std::function<void(const YString& name, YBitmap& bitmap)>& visitor) {
    m_entries.ForEach([&](const YString& name, Entry*& entry) {
        if (entry->loaded) visitor(name, entry->bitmap);
    });
}

void YImageResources::Clear() { m_entries.Clear(); }
