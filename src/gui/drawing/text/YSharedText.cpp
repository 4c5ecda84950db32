/*
 * Implements a counted handle to a text that is copied when written. Copying a handle only raises
 * the block's count, and whoever drops the last reference deletes the block. Changes go through
 * Edit, which first gives the handle a block of its own if others share it. The Create and
 * MakeShared functions start from a fresh handle, so other holders of out's former block keep
 * their text. The array at the end recycles its records between fillings.
 */
#include "gui/drawing/text/YFormattedText.h"
#include "gui/drawing/text/YText.h"

// --- Shared text handle ---

YSharedText::YSharedText(const YString& text, int flags) : m_block(new Block) {
    m_block->text.SetText(text);
    m_block->text.alignmentFlags = static_cast<uint8_t>(flags);
    // A caption made with its flags is placed in its rectangle by them too, also when they change.
    m_block->text.alignment = YText::kAlignByFlags;
}

YSharedText::YSharedText(const char* text, int flags) : YSharedText(YString::FromCString(text), flags) {}

YSharedText::YSharedText(const YAlphaMask* mask, int iconColorIndex, int iconAlignment) : m_block(new Block) {
    m_block->text.SetMask(mask, YText::kIconMask);
    m_block->text.hasIcon = true;
    m_block->text.iconColorIndex = iconColorIndex;
    m_block->text.iconAlignment = static_cast<uint8_t>(iconAlignment);
}

YSharedText::YSharedText(const YSharedText& other) : m_block(other.m_block) {
    // Relaxed order is enough here, as the other handle keeps the block alive meanwhile.
    if (m_block) m_block->references.fetch_add(1, std::memory_order_relaxed);
}

YSharedText& YSharedText::operator=(const YSharedText& other) {
    Block* block = other.m_block;
    // The new reference is taken before the old one is released, so assigning a handle to itself
    // cannot delete the block in between.
    if (block) block->references.fetch_add(1, std::memory_order_relaxed);
    Release();
    m_block = block;
    return *this;
}

YSharedText::~YSharedText() { Release(); }

void YSharedText::Release() {
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    // The acquire-release order makes the other threads' earlier use of the block come before its
    // deletion.
    if (m_block && m_block->references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete m_block;
    m_block = nullptr;
}

const YText* YSharedText::Get() const { return m_block ? &m_block->text : nullptr; }

bool YSharedText::ShowsTheSameAs(const YSharedText& other) const {
    // Two handles without a block are equal here too.
    if (m_block == other.m_block) return true;
    if (!m_block || !other.m_block) return false;
    return m_block->text.ShowsTheSameAs(other.m_block->text);
}

int32_t YSharedText::GetReferenceCount() const {
    return m_block ? m_block->references.load(std::memory_order_acquire) : 0;
}

// The reference returned is meant for immediate use: once the handle is copied, writing through it
// would change the text of both handles.
YText& YSharedText::Edit() {
    if (!m_block) {
        m_block = new Block;
        m_block->text.Clear();
    } else if (m_block->references.load(std::memory_order_acquire) > 1) {
        // The text is copied while this handle still holds its reference, as after Release another
        // thread could delete the source. The new block starts with one reference.
        auto* copy = new Block{{1}, YText(m_block->text)};
        Release();
        m_block = copy;
    }
    return m_block->text;
}

void YSharedText::GetText(YString& out) const {
    out = m_block ? m_block->text.GetShownText() : YString();
}

void YSharedText::LoadDescription(YXMLItem& item) { Edit().LoadDescription(item); }

void YSharedText::CreateFromCString(YSharedText& out, const char* text, int32_t stdIconIndex,
                                    uint8_t iconAlignment) {
    out = YSharedText();
    YText& edited = out.Edit();
    edited.SetText(YString::FromCString(text));
    if (stdIconIndex >= 0) edited.SetIcon(stdIconIndex);
    edited.iconAlignment = iconAlignment;
}

// The raw value stays as the plain text beside the parsed tree. GetText returns the former, while
// measuring and painting use the tree.
void YSharedText::CreateFromXMLValue(YSharedText& out, const YString& value, int flags) {
    out = YSharedText(value, flags);
    YText& edited = out.Edit();
    edited.markup = true;
    edited.SetMarkup(value);
}

void YSharedText::CreateWithMask(YSharedText& out, const YAlphaMask* mask, uint8_t iconKind, uint8_t iconAlignment) {
    out = YSharedText();
    YText& edited = out.Edit();
    edited.SetMask(mask, iconKind);
    edited.iconAlignment = iconAlignment;
}

void YSharedText::CreateWithBitmap(YSharedText& out, const char* text, const YBitmap* bitmap, uint8_t iconAlignment) {
    out = YSharedText();
    YText& edited = out.Edit();
    edited.SetText(YString::FromCString(text));
    edited.SetBitmap(bitmap);
    edited.iconAlignment = iconAlignment;
}

void MakeSharedIconText(YSharedText& out, int32_t stdIconIndex, uint8_t iconAlignment) {
    out = YSharedText();
    YText& edited = out.Edit();
    // The index is passed on unchecked, whereas the functions with a text take a negative one as
    // no icon.
    edited.SetIcon(stdIconIndex);
    edited.iconAlignment = iconAlignment;
}

void MakeSharedTextWithIcon(YSharedText& out, const YString& text, int32_t stdIconIndex, uint8_t iconAlignment) {
    out = YSharedText();
    YText& edited = out.Edit();
    edited.SetText(text);
    if (stdIconIndex >= 0) edited.SetIcon(stdIconIndex);
    edited.iconAlignment = iconAlignment;
}

void MakeSharedBitmapText(YSharedText& out, const YBitmap* bitmap, uint8_t iconAlignment) {
    out = YSharedText();
    YText& edited = out.Edit();
    edited.SetBitmap(bitmap);
    edited.iconAlignment = iconAlignment;
}

// The tree passes into out's ownership.
void MakeSharedFormattedText(YSharedText& out, std::unique_ptr<YFormattedText> formatted) {
    out = YSharedText();
    out.Edit().SetFormattedText(std::move(formatted));
}

void MakeSharedMaskText(YSharedText& out, const char* text, const YAlphaMask* mask, uint8_t iconKind,
                        uint8_t iconAlignment) {
    out = YSharedText();
    YText& edited = out.Edit();
    edited.SetText(YString::FromCString(text));
    edited.SetMask(mask, iconKind);
    edited.iconAlignment = iconAlignment;
}

// --- Array ---

int32_t YSharedTextArray::Add(const YSharedText& text) {
    if (m_count < static_cast<int32_t>(m_records.size()))
        m_records[static_cast<size_t>(m_count)]->text = text;
    else
        m_records.push_back(std::make_unique<Record>(Record{text}));
    return m_count++;
}

// freeStorage outweighs keep: the records go even if both are set.
void YSharedTextArray::Clear(bool keep, bool freeStorage) {
    // Kept records stay allocated with their texts and are reused by the next additions.
    if (!keep) m_records.clear();
    if (freeStorage) {
        m_records.clear();
        m_records.shrink_to_fit();
    }
    m_count = 0;
}
