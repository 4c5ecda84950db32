/*
 * Turns a small markup language into a tree of text runs, objects and containers, then measures or
 * paints that tree with word wrapping and table rows. SetText hands the markup to MarkupReader,
 * which keeps one stack of open styles and one of open containers and stamps the current style on
 * each element it adds. GetSize and Paint both run FlowLayout over the finished tree; it gathers
 * boxes into a line and settles their place, and paints them, only when the line ends. Row cells
 * are laid out by further FlowLayout objects. The line buffer and the reader's text buffer are
 * kept per thread and reused.
 */
#include "gui/drawing/text/YFormattedText.h"

#include "gui/drawing/drawer/YDrawer.h"
#include "gui/drawing/drawer/YStandardImages.h"
#include "gui/drawing/fonts/YFont.h"
#include "gui/drawing/raster/YAlphaMask.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/drawing/text/YTextLineIterator.h"

#include <algorithm>
#include <string>
#include <string_view>

// --- Elements ---

std::unique_ptr<YFormattedTextElement> YFormattedTextRun::Clone() const {
    return std::make_unique<YFormattedTextRun>(*this);
}

std::unique_ptr<YFormattedTextElement> YFormattedTextObject::Clone() const {
    return std::make_unique<YFormattedTextObject>(*this);
}

// Copies the tree deeply: each child is cloned through its virtual Clone, so it keeps its own type
// and the two trees share no elements.
YFormattedTextContainer::YFormattedTextContainer(const YFormattedTextContainer& other) : YFormattedTextElement(other) {
    m_children.reserve(other.m_children.size());
    for (const auto& child : other.m_children) m_children.push_back(child->Clone());
}

std::unique_ptr<YFormattedTextElement> YFormattedTextContainer::Clone() const {
    return std::make_unique<YFormattedTextContainer>(*this);
}

// Searches depth first and stops at the first child with content. A container without children has
// none, so an empty paragraph alone does not count.
bool YFormattedTextContainer::HasContent() const {
    for (const auto& child : m_children)
        if (child->HasContent()) return true;
    return false;
}

// The children are copied by the base class, but the pictures are copied as plain pointers: both
// texts then refer to the same bitmaps.
YFormattedText::YFormattedText(const YFormattedText& other) : YFormattedTextContainer(other) {
    std::copy(std::begin(other.m_pictures), std::end(other.m_pictures), m_pictures);
}

std::unique_ptr<YFormattedTextElement> YFormattedText::Clone() const {
    return std::make_unique<YFormattedTextContainer>(*this);
}

// Stores the pointer only, so the bitmap must stay alive for as long as the text is measured or
// painted. A number out of range is ignored, and null empties the slot. Pictures are looked up
// during layout, so this may be called before or after SetText.
void YFormattedText::SetPicture(int32_t number, const YBitmap* bitmap) {
    if (number >= 0 && number < kMaxPictures) m_pictures[number] = bitmap;
}

// --- Reading the markup ---

namespace {

using Kind = YFormattedTextElement::Kind;

// Style colours: "text" 0, "shape" 1, "red" 2, "green" 3, "blue" 4.
constexpr int32_t kShapeColor = 1;
// An index for the drawer's GetMetric, not a width in itself: it is stored as the cell's value
// together with kMetricWidth, and AddRow looks the width up.
constexpr int32_t kMaxIconSizeMetric = 18;

// What Add copies onto each new element. The font and colour are indices resolved by the drawer at
// layout or paint time, alpha runs from 0 to 255, and alignment 1 centres a line while 0 leaves it
// at the left.
struct Style {
    int32_t font = 0;
    int32_t color = 0;
    uint8_t alpha = 255;
    uint8_t alignment = 0;
};

struct Attribute {
    YString name;
    YString value;
};

// Tag and attribute names hold ASCII characters only (IsNameChar), as do the keys they are asked
// for: compared letter by letter, ignoring ASCII case, without a text made from the key each time.
bool IsNameNoCase(const YString& name, const char* key) {
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    const int32_t length = name.GetLength();
    int32_t i = 0;
    for (; key[i] != '\0'; ++i)
        if (i >= length || lower(name.GetAt(i)) != lower(static_cast<char16_t>(key[i]))) return false;
    // The key has ended here, so a name that goes on is no match: "widths" agrees with "width" for
    // five letters but has a length of 6.
    return i == length;
}

// The tags the reader knows. A tag's name is looked up once, when it is read; every other name
// (and one too long to be any of them) is kOther.
enum class TagName : uint8_t {
    kOther,
    kP, kTr, kTd, kBr, kHline, kSpacer, kImg, kRectangle, kIndicator,
    kBold, kItalic, kHeader1, kHeader2, kLarge, kRed, kGreen, kBlue, kAlpha, kCenter, kLeft,
};

// A tag name in lower case, as short names are: the longest known name fits, and a longer name is
// kept as too long (it names no known tag and closes no open style).
struct ShortName {
    static constexpr int32_t kCapacity = 15;
    char letters[kCapacity + 1] = {};
    int8_t length = -1; // -1: too long to be kept

    // A name that was too long equals nothing, not even itself, because its letters were never
    // stored.
    bool operator==(const ShortName& other) const {
        return length >= 0 && length == other.length && std::equal(letters, letters + length, other.letters);
    }
};

// Returns the name with length -1 when it has more than 15 characters. The array starts out zeroed
// and has one place more than the capacity, so the letters kept are followed by a zero.
ShortName LowerName(std::u16string_view text) {
    ShortName name;
    if (text.size() > static_cast<size_t>(ShortName::kCapacity)) return name;
    name.length = static_cast<int8_t>(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Name characters are ASCII (IsNameChar).
        const auto c = static_cast<char>(text[i]);
        name.letters[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    }
    return name;
}

struct KnownTag {
    std::string_view name;
    TagName tag;
};

// The known names by length, so that a name is compared only with the few of its own length.
constexpr KnownTag kKnownTags1[] = {{"p", TagName::kP}, {"b", TagName::kBold}, {"i", TagName::kItalic}};
constexpr KnownTag kKnownTags2[] = {{"tr", TagName::kTr}, {"td", TagName::kTd}, {"br", TagName::kBr}};
constexpr KnownTag kKnownTags3[] = {{"img", TagName::kImg}};
// Several names may share one kind, as the many names for bold do. Closing goes by name and not by
// kind, so "</b>" does not end a style opened by "<name>".
constexpr KnownTag kKnownTags4[] = {{"name", TagName::kBold}, {"cred", TagName::kRed}, {"left", TagName::kLeft}};
constexpr KnownTag kKnownTags5[] = {{"hline", TagName::kHline}, {"value", TagName::kBold}, {"range", TagName::kBold},
                                    {"cblue", TagName::kBlue}, {"alpha", TagName::kAlpha}};
constexpr KnownTag kKnownTags6[] = {{"spacer", TagName::kSpacer}, {"symbol", TagName::kBold},
                                    {"module", TagName::kBold},   {"cgreen", TagName::kGreen},
                                    {"center", TagName::kCenter}};
constexpr KnownTag kKnownTags7[] = {{"control", TagName::kBold}, {"example", TagName::kBold},
                                    {"header1", TagName::kHeader1}, {"header2", TagName::kHeader2}};
constexpr KnownTag kKnownTags8[] = {{"shortcut", TagName::kBold}};
constexpr KnownTag kKnownTags9[] = {{"rectangle", TagName::kRectangle}, {"indicator", TagName::kIndicator},
                                    {"reference", TagName::kBold}};
constexpr KnownTag kKnownTags11[] = {{"shortcutnop", TagName::kBold}};

// The comparison is exact, so the wanted name must already be in lower case, as LowerName leaves
// it, and the table entries must be written in lower case too.
template <size_t N> TagName FindKnownTag(const KnownTag (&known)[N], std::string_view wanted) {
    for (const KnownTag& tag : known)
        if (tag.name == wanted) return tag.tag;
    return TagName::kOther;
}

// Picks the table by the length of the name. A new tag name must go into the table for its own
// length, and a length that has no table yet, such as 10, needs a case here as well; otherwise the
// name ends up as kOther.
TagName LookUpTag(const ShortName& name) {
    const std::string_view wanted(name.letters, name.length < 0 ? 0 : static_cast<size_t>(name.length));
    switch (name.length) {
    case 1: return FindKnownTag(kKnownTags1, wanted);
    case 2:
        // l1 to l4: the large fonts.
        if (name.letters[0] == 'l' && name.letters[1] >= '1' && name.letters[1] <= '4') return TagName::kLarge;
        return FindKnownTag(kKnownTags2, wanted);
    case 3: return FindKnownTag(kKnownTags3, wanted);
    case 4: return FindKnownTag(kKnownTags4, wanted);
    case 5: return FindKnownTag(kKnownTags5, wanted);
    case 6: return FindKnownTag(kKnownTags6, wanted);
    case 7: return FindKnownTag(kKnownTags7, wanted);
    case 8: return FindKnownTag(kKnownTags8, wanted);
    case 9: return FindKnownTag(kKnownTags9, wanted);
    case 11: return FindKnownTag(kKnownTags11, wanted);
    default: return TagName::kOther;
    }
}

struct Tag {
    ShortName name;
    TagName kind = TagName::kOther;
    bool closing = false;
    bool selfClosing = false;
    std::vector<Attribute> attributes;

    // Returns the first attribute of that name, so a repeated one is ignored. Null means it is
    // absent, while an attribute written without a value gives an empty text; callers such as the
    // "autosize" test rely on the difference.
    const YString* Find(const char* key) const {
        for (const Attribute& a : attributes)
            if (IsNameNoCase(a.name, key)) return &a.value;
        return nullptr;
    }
};

bool IsNameChar(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
           c == u'-' || c == u'%' || c == u'.' || c == u':';
}
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

YString MarkupText(std::u16string_view text, size_t start, size_t end) {
    return YString(text.data() + start, static_cast<int32_t>(end - start));
}

// Reads a tag starting at '<'; false (nothing consumed) when it is not a well-formed tag.
bool ReadTag(std::u16string_view text, size_t& position, Tag& tag) {
    size_t i = position + 1;
    const size_t n = text.size();
    if (i < n && text[i] == u'/') {
        tag.closing = true;
        ++i;
    }
    const size_t nameStart = i;
    while (i < n && IsNameChar(text[i])) ++i;
    // A '<' without a name right after it is no tag, which keeps "a < b" as text. "a<5 b>c" does
    // read as a tag, with the name "5" and the attribute "b", and leaves only "a" and "c".
    if (i == nameStart) return false;
    tag.name = LowerName(text.substr(nameStart, i - nameStart));
    tag.kind = LookUpTag(tag.name);
    for (;;) {
        while (i < n && IsBlank(text[i])) ++i;
        // The text ended before the closing '>', so the whole attempt is given up and the '<'
        // becomes plain text.
        if (i >= n) return false;
        const char16_t c = text[i];
        if (c == u'>') break;
        if (c == u'/' && i + 1 < n && text[i + 1] == u'>') {
            tag.selfClosing = true;
            ++i;
            break;
        }
        const size_t attributeStart = i;
        while (i < n && IsNameChar(text[i])) ++i;
        // Neither a name nor the end of the tag stands here, for instance a '/' without a '>'
        // after it. Refusing also keeps the loop from standing still on this character.
        if (i == attributeStart) return false;
        Attribute attribute{MarkupText(text, attributeStart, i), YString()};
        while (i < n && IsBlank(text[i])) ++i;
        // The '=' is optional: "<td autosize>" stores the attribute with an empty value.
        if (i < n && text[i] == u'=') {
            ++i;
            while (i < n && IsBlank(text[i])) ++i;
            if (i < n && (text[i] == u'"' || text[i] == u'\'')) {
                const char16_t quote = text[i++];
                const size_t valueStart = i;
                while (i < n && text[i] != quote) ++i;
                // A quote that is never closed makes the whole tag plain text.
                if (i >= n) return false;
                attribute.value = MarkupText(text, valueStart, i);
                ++i;
            } else {
                const size_t valueStart = i;
                // An unquoted value ends at a blank, at '>' or at "/>". A slash elsewhere belongs
                // to the value, so in "a/b" it is kept.
                while (i < n && !IsBlank(text[i]) && text[i] != u'>' && !(text[i] == u'/' && i + 1 < n && text[i + 1] == u'>'))
                    ++i;
                attribute.value = MarkupText(text, valueStart, i);
            }
        }
        // Attributes past the 32nd are still read, so that the end of the tag is found, but they
        // are not stored.
        if (tag.attributes.size() < 32) tag.attributes.push_back(attribute);
    }
    position = i + 1;
    return true;
}

// Decodes an entity at '&'; false when it is none (the '&' is then plain text).
bool ReadEntity(const YString& text, int32_t& position, char16_t& out) {
    const int32_t semicolon = text.Find(YString(";"), position);
    // Leaves at most nine characters between '&' and ';'. A lone '&' with a semicolon much further
    // on is therefore not taken for an entity.
    if (semicolon < 0 || semicolon - position > 10) return false;
    const YString name = text.Mid(position + 1, semicolon - position - 1);
    static const struct {
        const char* name;
        char16_t character;
    } kNamed[] = {{"amp", u'&'}, {"lt", u'<'}, {"gt", u'>'}, {"quot", u'"'}, {"apos", u'\''}, {"nbsp", 0xA0}};
    // Names are matched without regard to case, so "&AMP;" works like "&amp;".
    for (const auto& entity : kNamed)
        if (name.CompareNoCase(YString::FromCString(entity.name)) == 0) {
            out = entity.character;
            position = semicolon + 1;
            return true;
        }
    // Numeric form, decimal or hexadecimal: "&#65;" and "&#x41;" both give 'A'.
    if (name.GetLength() >= 2 && name.GetAt(0) == u'#') {
        const bool hex = name.GetAt(1) == u'x' || name.GetAt(1) == u'X';
        int32_t count = 0;
        const YString digits = name.Mid(hex ? 2 : 1, name.GetLength());
        const int64_t value = digits.ToInteger(hex ? 16 : 10, &count);
        // All the digits must have been read, and the value must fit one UTF-16 unit, since only a
        // single char16_t is returned. Zero is refused, and with it "&#x;", which has no digits.
        if (count != digits.GetLength() || value <= 0 || value > 0xFFFF) return false;
        out = static_cast<char16_t>(value);
        position = semicolon + 1;
        return true;
    }
    return false;
}

// Returns the fallback for an absent or empty attribute and for one that does not start as a
// number. Unlike ReadEntity, it does not ask for the whole text to be read. The result is held
// within 100000 either way, so 250000 becomes 100000 and later sums of widths stay far from
// overflow.
int32_t ToNumber(const YString* value, int32_t fallback) {
    if (!value || value->IsEmpty()) return fallback;
    int32_t count = 0;
    const int64_t number = value->ToInteger(10, &count);
    if (count == 0) return fallback;
    return static_cast<int32_t>(std::clamp<int64_t>(number, -100000, 100000));
}

// The reader's open styles and containers: never deeper than kMaxDepth, so they live in the reader
// itself rather than in blocks of their own.
template <class T> class MarkupStack {
public:
    static constexpr size_t kCapacity = static_cast<size_t>(YFormattedText::kMaxDepth);
    bool empty() const { return m_size == 0; }
    size_t size() const { return m_size; }
    T& back() { return m_items[m_size - 1]; }
    const T& back() const { return m_items[m_size - 1]; }
    T& operator[](size_t i) { return m_items[i]; }
    // An item beyond the capacity is dropped without notice, so the reader checks the size first
    // where another stack has to stay in step. back() does not check for an empty stack.
    void push_back(const T& item) {
        if (m_size < kCapacity) m_items[m_size++] = item;
    }
    // Shrinks only.
    void resize(size_t size) { m_size = std::min(size, m_size); }

private:
    T m_items[kCapacity] = {};
    size_t m_size = 0;
};

class MarkupReader {
public:
    // The plain style pushed here is never popped, so m_styles.back() is valid throughout. The
    // stack of styles thus holds one entry more than the stack of their names.
    explicit MarkupReader(YFormattedText& root) : m_root(root), m_pending(PendingBuffer()) {
        m_pending.clear();
        m_styles.push_back(Style{});
    }

    void Read(const YString& markup) {
        // The markup as UTF-16 units (an 8-bit text is widened once).
        std::u16string widened;
        // A view only: it points either into the markup itself or into the widened copy, which is
        // declared before it and outlives it.
        std::u16string_view text;
        if (const char16_t* wide = markup.GetWideText()) {
            text = std::u16string_view(wide, static_cast<size_t>(markup.GetLength()));
        } else {
            widened.resize(static_cast<size_t>(markup.GetLength()));
            for (int32_t k = 0; k < markup.GetLength(); ++k) widened[static_cast<size_t>(k)] = markup.GetAt(k);
            text = widened;
        }
        // The limit bounds where an element may start. A tag or entity that begins before it is
        // still read to its end, so the index can finish beyond n.
        const size_t n = std::min(text.size(), static_cast<size_t>(YFormattedText::kMaxLength));
        size_t i = 0;
        while (i < n) {
            const char16_t c = text[i];
            if (c == u'<') {
                Tag tag;
                size_t next = i;
                if (ReadTag(text, next, tag)) {
                    // The text gathered so far must become a run before the tag is applied.
                    // Otherwise it would take the style, and land in the container, that the tag
                    // has only just opened or closed.
                    Flush();
                    Apply(tag);
                    i = next;
                    continue;
                }
            } else if (c == u'&') {
                char16_t decoded = 0;
                auto position = static_cast<int32_t>(i);
                if (ReadEntity(markup, position, decoded)) {
                    m_pending.push_back(decoded);
                    i = static_cast<size_t>(position);
                    continue;
                }
            }
            // No tag or entity started here, so the character itself is text. It goes into the
            // same pending run, which leaves "a < b" as one run.
            if (c == u'<' || c == u'&') {
                m_pending.push_back(c);
                ++i;
                continue;
            }
            // Plain text up to the next tag or entity, taken at once; line breaks and tabs read
            // as blanks.
            size_t end = i + 1;
            while (end < n && text[end] != u'<' && text[end] != u'&') ++end;
            // Only the characters added now are searched for line breaks and tabs, so one written
            // as an entity, such as "&#10;", stays as it was decoded.
            const size_t from = m_pending.size();
            m_pending.append(text.data() + i, end - i);
            for (size_t k = from; k < m_pending.size(); ++k)
                if (const char16_t p = m_pending[k]; p == u'\r' || p == u'\n' || p == u'\t') m_pending[k] = u' ';
            i = end;
        }
        Flush();
    }

private:
    YFormattedTextContainer& Current() { return m_containers.empty() ? m_root : *m_containers.back(); }

    // Stamps the current style on the element and hands it to the innermost open container. The
    // reference returned stays valid as the child list grows, because the list holds pointers and
    // not the elements.
    template <class Element> Element& Add(std::unique_ptr<Element> element) {
        const Style& style = m_styles.back();
        element->fontIndex = style.font;
        element->colorIndex = style.color;
        element->alpha = style.alpha;
        // For a cell, alignment holds the vertical placement read from its own "valign", which the
        // style must not overwrite.
        if (element->GetKind() != Kind::kCell) element->alignment = style.alignment;
        Element& added = *element;
        Current().Children().push_back(std::move(element));
        return added;
    }

    // Does nothing without pending text, so two tags in a row make no empty run. A run of blanks
    // alone is kept.
    void Flush() {
        if (m_pending.empty()) return;
        auto run = std::make_unique<YFormattedTextRun>();
        run->text.Append(m_pending.data(), static_cast<int32_t>(m_pending.size()));
        m_pending.clear();
        Add(std::move(run));
    }

    // Starts from a copy of the innermost style, so different properties combine: bold inside red
    // is both. The same property is replaced, so italic inside bold gives font 2 alone.
    void PushStyle(const Tag& tag) {
        if (m_styles.size() >= static_cast<size_t>(YFormattedText::kMaxDepth)) return;
        Style style = m_styles.back();
        switch (tag.kind) {
        case TagName::kBold: style.font = 1; break;
        case TagName::kItalic: style.font = 2; break;
        case TagName::kHeader1: style.font = 4; break;
        case TagName::kHeader2: style.font = 5; break;
        // The digit selects the font: "l1" gives 3 + 1 = 4, the same as "header1", and "l4" gives
        // 7.
        case TagName::kLarge: style.font = 3 + (tag.name.letters[1] - '0'); break;
        case TagName::kRed: style.color = 2; break;
        case TagName::kGreen: style.color = 3; break;
        case TagName::kBlue: style.color = 4; break;
        case TagName::kAlpha:
            // Nested alphas multiply. A value of 128 inside full alpha gives 128 * 256 >> 8 = 128,
            // and another 128 inside that gives 128 * 129 >> 8 = 64.
            style.alpha = static_cast<uint8_t>(std::clamp(ToNumber(tag.Find("value"), 255), 0, 255) *
                                               (style.alpha + 1) >> 8);
            break;
        case TagName::kCenter: style.alignment = 1; break;
        case TagName::kLeft: style.alignment = 0; break;
        // An unknown tag changes neither stack, so it vanishes from the output while the text
        // inside it keeps the surrounding style.
        default: return;
        }
        m_styles.push_back(style);
        m_styleNames.push_back(tag.name);
    }

    // Looks from the innermost style outwards and drops the match with everything opened after it.
    // In "<b><i>x</b>y" the names are b and i; closing b cuts the names to 0 and the styles to 1,
    // so y is plain again. A closing tag without a match is ignored.
    void PopStyle(const Tag& tag) {
        for (size_t i = m_styleNames.size(); i-- > 0;)
            if (m_styleNames[i] == tag.name) {
                m_styleNames.resize(i);
                m_styles.resize(i + 1);
                return;
            }
    }

    // Closes the open containers down to (and including) the innermost of the kind.
    bool CloseUpTo(Kind kind) {
        for (size_t i = m_containers.size(); i-- > 0;)
            if (m_containers[i]->GetKind() == kind) {
                m_containers.resize(i);
                return true;
            }
        return false;
    }

    // At the depth limit the container is still added to the tree but does not become the current
    // one, so what follows goes to its parent.
    void Open(std::unique_ptr<YFormattedTextContainer> container) {
        YFormattedTextContainer& opened = Add(std::move(container));
        if (m_containers.size() < static_cast<size_t>(YFormattedText::kMaxDepth)) m_containers.push_back(&opened);
    }

    // Structural tags act on the containers, and what remains is treated as a style. Closing a tag
    // such as "br" therefore ends up in PopStyle, which finds no such name and does nothing.
    void Apply(const Tag& tag) {
        if (tag.closing) {
            if (tag.kind == TagName::kP)
                CloseUpTo(Kind::kParagraph);
            else if (tag.kind == TagName::kTd)
                CloseUpTo(Kind::kCell);
            else if (tag.kind == TagName::kTr)
                CloseUpTo(Kind::kRow);
            else
                PopStyle(tag);
            return;
        }
        switch (tag.kind) {
        case TagName::kP: {
            // Paragraphs do not nest: a new one ends the one still open, so "</p>" may be left
            // out.
            CloseUpTo(Kind::kParagraph);
            auto paragraph = std::make_unique<YFormattedTextContainer>(Kind::kParagraph);
            if (ToNumber(tag.Find("singleline"), 0) != 0) paragraph->flags |= YFormattedTextElement::kSingleLine;
            Open(std::move(paragraph));
            if (tag.selfClosing) CloseUpTo(Kind::kParagraph);
            break;
        }
        case TagName::kTr: {
            CloseUpTo(Kind::kRow);
            auto row = std::make_unique<YFormattedTextContainer>(Kind::kRow);
            row->padding = ToNumber(tag.Find("padding"), 0);
            row->spacing = ToNumber(tag.Find("cellspaces"), 0);
            // Only the percent sign matters here; the number before it is not read.
            if (const YString* height = tag.Find("height"); height && height->Find(YString("%")) >= 0)
                row->flags |= YFormattedTextElement::kFullHeight;
            Open(std::move(row));
            break;
        }
        case TagName::kTd: {
            CloseUpTo(Kind::kCell);
            // A cell needs a row as its parent, because AddRow gives the cells their widths. One
            // written outside a row gets a row of its own, which stays open for the cells that
            // follow.
            if (!CurrentIsRow()) Open(std::make_unique<YFormattedTextContainer>(Kind::kRow));
            auto cell = std::make_unique<YFormattedTextContainer>(Kind::kCell);
            if (const YString* width = tag.Find("width")) {
                if (width->CompareNoCase(YString("MaxStdIconSizeX")) == 0) {
                    cell->value = kMaxIconSizeMetric;
                    cell->flags |= YFormattedTextElement::kMetricWidth;
                } else {
                    cell->value = ToNumber(width, 0);
                }
            }
            // The mere presence of "autosize" counts, whatever its value, and it wins over a width
            // given with it, because AddRow tests this flag first. A cell without a width is sized
            // automatically as well.
            if (tag.Find("autosize") || !tag.Find("width")) cell->flags |= YFormattedTextElement::kAutoSize;
            if (const YString* valign = tag.Find("valign"))
                cell->alignment = valign->CompareNoCase(YString("fill")) == 0 ? 2 : 1;
            cell->padding = ToNumber(tag.Find("padding"), 0);
            // A percentage, which AddRow turns into an alpha: 50 becomes 50 * 255 / 100 = 127. At
            // 0 no background is drawn.
            cell->fillAlpha = std::clamp(ToNumber(tag.Find("fillalpha"), 0), 0, 100);
            Open(std::move(cell));
            break;
        }
        case TagName::kBr: Add(std::make_unique<YFormattedTextObject>(Kind::kBreak)); break;
        case TagName::kHline: Add(std::make_unique<YFormattedTextObject>(Kind::kLine)); break;
        case TagName::kSpacer: {
            auto spacer = std::make_unique<YFormattedTextObject>(Kind::kSpacer);
            // Takes "size" first, then "width", then 8, so "<spacer width='12'>" gives 12.
            spacer->value = ToNumber(tag.Find("size"), ToNumber(tag.Find("width"), 8));
            Add(std::move(spacer));
            break;
        }
        case TagName::kImg: {
            std::unique_ptr<YFormattedTextObject> image;
            // An icon name takes precedence; "number" is looked at only when there is no "icon"
            // attribute.
            if (const YString* icon = tag.Find("icon")) {
                image = std::make_unique<YFormattedTextObject>(Kind::kIcon);
                image->value = FindStdIcon(*icon);
            } else {
                image = std::make_unique<YFormattedTextObject>(Kind::kPicture);
                image->value = ToNumber(tag.Find("number"), -1);
            }
            YFormattedTextObject& added = Add(std::move(image));
            // This has to come after Add, which would replace the value with the alignment of the
            // current style.
            if (const YString* valign = tag.Find("valign"))
                added.alignment = valign->CompareNoCase(YString("center")) == 0 ? 1 : 0;
            break;
        }
        case TagName::kRectangle:
        case TagName::kIndicator: {
            auto shape = std::make_unique<YFormattedTextObject>(tag.kind == TagName::kRectangle ? Kind::kRectangle
                                                                                                : Kind::kIndicator);
            shape->value = ToNumber(tag.Find("value"), 0);
            Add(std::move(shape));
            break;
        }
        default:
            PushStyle(tag);
            // A self-closing style tag encloses no text, so the style just pushed is taken off
            // again at once.
            if (tag.selfClosing) PopStyle(tag);
            break;
        }
    }

    bool CurrentIsRow() const { return !m_containers.empty() && m_containers.back()->GetKind() == Kind::kRow; }

    // One buffer per thread for the run being read, kept for the next text: captions are read by
    // the hundred.
    static std::u16string& PendingBuffer() {
        static thread_local std::u16string buffer;
        return buffer;
    }

    YFormattedText& m_root;
    // Plain pointers into the tree, which owns the containers. They stay valid because reading
    // only adds elements and removes none.
    MarkupStack<YFormattedTextContainer*> m_containers;
    MarkupStack<Style> m_styles;
    MarkupStack<ShortName> m_styleNames;
    // The text of the run being read.
    std::u16string& m_pending;
};

} // namespace

// Replaces the whole tree; the pictures set earlier stay, since only the children are cleared.
void YFormattedText::SetText(const YString& markup) {
    Children().clear();
    // Most texts hold a few elements: one block for them.
    Children().reserve(4);
    MarkupReader(*this).Read(markup);
}

// --- Layout and painting ---

namespace {

// Points into the text's tree without owning anything, so the tree must not change during a
// layout. The rectangle is relative to the line until EndLine moves it to its final place.
struct Box {
    const YFormattedTextElement* element = nullptr;
    YString word; // for text: one word with its trailing blank
    YRect rect;
};

// The block of a line's boxes, kept per thread for the next layout: texts are measured and painted
// by the hundred. A layout begun while another one holds it takes a block of its own.
struct FlowLineBlock {
    std::vector<Box> boxes;
    bool taken = false;
};

class FlowLayout {
public:
    FlowLayout(YDrawer& drawer, const YBitmap* const* pictures) : m_drawer(drawer), m_pictures(pictures) {
        static thread_local FlowLineBlock kept;
        // The outermost layout on a thread takes the kept block. A layout for a cell, begun while
        // that one runs, finds it taken, leaves m_kept null and works with its own vector.
        if (!kept.taken) {
            kept.taken = true;
            m_kept = &kept;
            m_line.swap(kept.boxes);
        }
        // A caption's line has a few words: one block for them.
        m_line.reserve(16);
    }
    ~FlowLayout() {
        if (!m_kept) return;
        // Cleared before it is given back, so the kept block holds no words or pointers to
        // elements that may soon be gone.
        m_line.clear();
        m_line.swap(m_kept->boxes);
        m_kept->taken = false;
    }
    // A copy would hand the same kept block back twice, so copying is ruled out.
    FlowLayout(const FlowLayout&) = delete;
    FlowLayout& operator=(const FlowLayout&) = delete;

    // Lays the container out at (x, y) within the width; gives the size; paints when asked.
    YSize Run(const YFormattedTextContainer& container, int32_t x, int32_t y, int32_t width, int32_t height,
              bool paint, uint8_t alpha, bool singleLine) {
        m_lines.clear();
        m_line.clear();
        m_x = 0;
        m_y = 0;
        m_lineHeight = 0;
        m_width = width;
        m_widest = 0;
        m_singleLine = singleLine;
        m_paint = paint;
        m_alpha = alpha;
        m_originX = x;
        m_originY = y;
        m_availableHeight = height;
        Walk(container);
        // The last line usually has nothing after it to end it. Without this call it would be
        // neither counted in the height nor painted.
        EndLine();
        return {m_widest, m_y};
    }

private:
    YFont* FontOf(const YFormattedTextElement& element) { return m_drawer.GetFont(element.fontIndex); }

    void Walk(const YFormattedTextContainer& container) {
        for (const auto& child : container.Children()) {
            switch (child->GetKind()) {
            case Kind::kText:
                AddText(static_cast<const YFormattedTextRun&>(*child));
                break;
            case Kind::kBreak:
                // After text, a break only ends the line; on an empty line it adds an empty one.
                // In "a<br><br>b" the first ends the line of a, the second adds a blank line, and
                // b stands on the third.
                EndLine(true);
                break;
            case Kind::kParagraph: {
                // Ending the line before and after gives the paragraph lines of its own; with
                // nothing on the line this adds no height.
                EndLine();
                const bool single = m_singleLine;
                // The setting is passed down, so a paragraph within a single-line one cannot turn
                // wrapping back on. It is restored afterwards for what follows.
                m_singleLine = single || (child->flags & YFormattedTextElement::kSingleLine);
                Walk(static_cast<const YFormattedTextContainer&>(*child));
                EndLine();
                m_singleLine = single;
                break;
            }
            case Kind::kRow:
                // AddRow places the row at m_y and does not look at the pending line, so that line
                // has to be finished first.
                EndLine();
                AddRow(static_cast<const YFormattedTextContainer&>(*child));
                break;
            case Kind::kContainer:
            case Kind::kCell:
                Walk(static_cast<const YFormattedTextContainer&>(*child));
                break;
            default:
                AddObject(*child);
                break;
            }
        }
    }

    void AddText(const YFormattedTextRun& run) {
        YFont* font = FontOf(run);
        // Without a font there are no widths to measure, so the run takes no room at all.
        if (!font || !font->GetFace()) return;
        YFontFace& face = *font->GetFace();
        const bool upperCase = font->upperCase != 0;
        const YString& text = run.text;
        int32_t start = 0;
        const int32_t n = text.GetLength();
        while (start < n) {
            // A word with the blanks after it: its full width places it; the width up to its last
            // character above a blank decides whether it still fits on the line.
            int32_t end = start;
            int32_t full = 0;
            int32_t visible = 0;
            // Only the plain blank ends a word, so a no-break space (0xA0) holds its neighbours
            // together and counts as visible.
            for (char16_t c; end < n && (c = text.GetAt(end)) != u' '; ++end) {
                full += face.GetAdvance(c, upperCase);
                if (c > u' ') visible = full;
            }
            for (; end < n && text.GetAt(end) == u' '; ++end) full += face.GetAdvance(u' ', upperCase);
            // With letters and blanks 10 wide and a width of 50, "abc de" puts "abc " at 0 to 40;
            // "de" would reach 60, so it starts a new line. "abcde " still fits, as its blank may
            // hang over. A word too wide for an empty line is placed there whole, as words are not
            // split.
            if (!m_singleLine && !m_line.empty() && m_x + visible > m_width) EndLine();
            // Only a paint draws the word's text.
            Place(Box{&run, m_paint ? text.Mid(start, end - start) : YString(), {}}, full, face.GetLineHeight());
            start = end;
        }
    }

    void AddObject(const YFormattedTextElement& element) {
        YSize size;
        switch (element.GetKind()) {
        case Kind::kIcon:
            if (const YAlphaMask* mask = m_drawer.GetIcon(element.value)) size = {mask->GetWidth(), mask->GetHeight()};
            break;
        case Kind::kPicture:
            if (element.value >= 0 && element.value < YFormattedText::kMaxPictures && m_pictures[element.value])
                size = {m_pictures[element.value]->GetWidth(), m_pictures[element.value]->GetHeight()};
            break;
        case Kind::kSpacer:
            size = {element.value, 1};
            break;
        case Kind::kLine:
            // A rule stands on a line of its own: what came before is ended here, and the rule's
            // own line is ended after it is placed.
            EndLine();
            // A rule spans the width given; measured without a limit it asks for none.
            size = {Unlimited() ? 0 : std::max(1, m_width), 3};
            break;
        default:
            return;
        }
        if (!m_singleLine && !m_line.empty() && m_x + size.width > m_width) EndLine();
        Place(Box{&element, YString(), {}}, size.width, size.height);
        if (element.GetKind() == Kind::kLine) EndLine();
    }

    void Place(Box box, int32_t width, int32_t height) {
        // Right and bottom are inclusive: a box 10 wide at 5 runs from 5 to 14. The top stays 0
        // for now, since the height of the line is known only once all its boxes are there.
        box.rect = YRect{m_x, 0, m_x + width - 1, height - 1};
        m_x += width;
        m_lineHeight = std::max(m_lineHeight, height);
        m_line.push_back(box);
    }

    // Settles the pending line: it updates the widest width, paints the boxes when asked, moves
    // down by the line's height and starts afresh. The force flag matters only on an empty line,
    // which then gets the height of font 0.
    void EndLine(bool force = false) {
        if (m_line.empty()) {
            if (force) {
                YFont* font = m_drawer.GetFont(0);
                m_y += font && font->GetFace() ? font->GetFace()->GetLineHeight() : 0;
            }
            return;
        }
        const int32_t lineWidth = m_x;
        m_widest = std::max(m_widest, lineWidth);
        const int32_t shift = m_line.front().element->alignment == 1 ? std::max(0, (m_width - lineWidth) / 2) : 0;
        if (m_paint)
            for (Box& box : m_line) {
                // Boxes of different heights are centred on each other: one 10 high on a line of
                // 20 starts 5 lower.
                const int32_t top = m_originY + m_y + (m_lineHeight - box.rect.GetHeight()) / 2;
                box.rect = YRect{m_originX + shift + box.rect.left, top, m_originX + shift + box.rect.right,
                                 top + box.rect.GetHeight() - 1};
                PaintBox(box);
            }
        m_y += m_lineHeight;
        m_line.clear();
        m_x = 0;
        m_lineHeight = 0;
    }

    YColor ColorOf(int32_t index, uint8_t alpha) {
        YColor color;
        m_drawer.GetColor(color, index);
        // Multiplies three alphas: the colour's own, the element's and that of the whole painting.
        // Adding 1 before each shift keeps full values exact: 256 * 255 >> 8 is 255 again. An
        // element alpha of 128 with the others full stays 128, and a painting alpha of 0 gives 0.
        color.alpha = static_cast<uint8_t>(((color.alpha + 1) * (((alpha + 1) * m_alpha) >> 8)) >> 8);
        return color;
    }

    void PaintBox(Box& box) {
        const YFormattedTextElement& element = *box.element;
        switch (element.GetKind()) {
        case Kind::kText: {
            // AddText has already split the text into words and placed them, so each is drawn as a
            // single line in its box.
            YFont* font = FontOf(element);
            if (font)
                m_drawer.AlignedTextOut(*font, box.rect, box.word, YTextLineIterator::kSingleLine,
                                        ColorOf(element.colorIndex, element.alpha), kModeAlphaBlend);
            break;
        }
        case Kind::kIcon:
            // An icon takes the shape colour whatever colour style surrounds it; of the style,
            // only the alpha has an effect.
            if (const YAlphaMask* mask = m_drawer.GetIcon(element.value)) {
                YRect drawn;
                m_drawer.DrawBitmapKeepAspect(drawn, *mask, box.rect, YRect{0, 0, mask->GetWidth() - 1, mask->GetHeight() - 1},
                                              0, ColorOf(kShapeColor, element.alpha), 255, -1);
            }
            break;
        case Kind::kPicture:
            if (const YBitmap* bitmap = m_pictures[element.value]) {
                YRect drawn;
                m_drawer.DrawBitmapKeepAspect(drawn, *bitmap, box.rect,
                                              YRect{0, 0, bitmap->GetWidth() - 1, bitmap->GetHeight() - 1}, 0,
                                              YColor{255, 255, 255, 255}, static_cast<uint8_t>(((element.alpha + 1) * m_alpha) >> 8), -1);
            }
            break;
        case Kind::kLine: {
            // The box is 3 high and the rule is drawn in its middle row, which leaves one row free
            // above and below.
            YRect line{box.rect.left, box.rect.top + 1, box.rect.right, box.rect.top + 1};
            m_drawer.FillRectangle(line, ColorOf(kShapeColor, element.alpha), kModeAlphaBlend);
            break;
        }
        default:
            break;
        }
    }

    // Works in three steps: settle the widths, measure the cells for the row's height, then paint
    // them with the same widths. The height must come first because backgrounds and centred cells
    // depend on it.
    void AddRow(const YFormattedTextContainer& row) {
        const auto& cells = row.Children();
        const int32_t count = static_cast<int32_t>(cells.size());
        if (count == 0) return;
        const int32_t spacing = row.spacing;
        std::vector<int32_t> widths(static_cast<size_t>(count), 0);
        // The spacing lies between cells only, so three cells have two gaps. The fixed widths are
        // added below, and what is left goes to the automatically sized cells.
        int32_t fixed = spacing * (count - 1);
        int32_t autos = 0;
        for (int32_t i = 0; i < count; ++i) {
            const YFormattedTextElement& cell = *cells[static_cast<size_t>(i)];
            if (cell.flags & YFormattedTextElement::kAutoSize) {
                ++autos;
                continue;
            }
            const int32_t w = (cell.flags & YFormattedTextElement::kMetricWidth) ? m_drawer.GetMetric(cell.value)
                                                                                 : m_drawer.ScaleX(cell.value);
            widths[static_cast<size_t>(i)] = std::max(0, w);
            fixed += widths[static_cast<size_t>(i)];
        }
        // Held at 0 when the fixed cells alone are wider than the space; the row then runs past
        // the width and reports its real total below.
        const int32_t rest = std::max(0, m_width - fixed);
        for (int32_t i = 0, given = 0; i < count; ++i)
            if (cells[static_cast<size_t>(i)]->flags & YFormattedTextElement::kAutoSize) {
                widths[static_cast<size_t>(i)] =
                    Unlimited() ? NaturalCellWidth(*cells[static_cast<size_t>(i)], row.padding)
                                : (--autos == 0 ? rest - given : rest / std::max(1, autos + 1));
                given += widths[static_cast<size_t>(i)];
            }
        // Cells are laid out by nested layouts; the row is as high as its highest cell.
        std::vector<YSize> sizes(static_cast<size_t>(count));
        int32_t rowHeight = 0;
        for (int32_t i = 0; i < count; ++i) {
            // Something other than a cell can be a row's child, such as text written directly in
            // it. The cast then gives null and it is not laid out.
            const auto* cell = dynamic_cast<const YFormattedTextContainer*>(cells[static_cast<size_t>(i)].get());
            if (!cell) continue;
            FlowLayout nested(m_drawer, m_pictures);
            // A cell's width includes its padding on both sides, and the row's padding is added to
            // the cell's own. With 3 and 2, a cell 100 wide leaves 90 for its content.
            const int32_t pad = cell->padding + row.padding;
            sizes[static_cast<size_t>(i)] =
                nested.Run(*cell, 0, 0, std::max(1, widths[static_cast<size_t>(i)] - 2 * pad), 0, false, m_alpha, false);
            rowHeight = std::max(rowHeight, sizes[static_cast<size_t>(i)].height + 2 * pad);
        }
        // The row is stretched over the height that remains below m_y. When measuring, the height
        // given is 0, so GetSize reports such a row at its natural height.
        if ((row.flags & YFormattedTextElement::kFullHeight) && m_availableHeight > m_y)
            rowHeight = std::max(rowHeight, m_availableHeight - m_y);
        if (m_paint) {
            int32_t x = m_originX;
            for (int32_t i = 0; i < count; ++i) {
                const auto* cell = dynamic_cast<const YFormattedTextContainer*>(cells[static_cast<size_t>(i)].get());
                const int32_t w = widths[static_cast<size_t>(i)];
                if (cell) {
                    YRect area{x, m_originY + m_y, x + w - 1, m_originY + m_y + rowHeight - 1};
                    if (cell->fillAlpha > 0) {
                        YColor fill = ColorOf(kShapeColor, static_cast<uint8_t>(cell->fillAlpha * 255 / 100));
                        m_drawer.FillRectangle(area, fill, kModeAlphaBlend);
                    }
                    const int32_t pad = cell->padding + row.padding;
                    const int32_t contentHeight = sizes[static_cast<size_t>(i)].height;
                    // Alignment 1 centres the content in the row: 20 high in a row of 40, it
                    // starts 10 down. The other values start it at the top, below the padding.
                    const int32_t top = cell->alignment == 1 ? area.top + (rowHeight - contentHeight) / 2 : area.top + pad;
                    FlowLayout nested(m_drawer, m_pictures);
                    // Lays the cell out again, now with its real position. It gets the same
                    // content width as in the measuring pass, so the lines break at the same
                    // places. Wrapping is on in cells even when the row stands in a single-line
                    // text.
                    nested.Run(*cell, x + pad, top, std::max(1, w - 2 * pad), rowHeight - 2 * pad, true, m_alpha, false);
                }
                // Moves on for children that were not drawn too, so the cells after them keep
                // their columns.
                x += w + spacing;
            }
        }
        int32_t total = spacing * (count - 1);
        for (int32_t w : widths) total += w;
        m_widest = std::max(m_widest, total);
        m_y += rowHeight;
    }

    bool Unlimited() const { return m_width >= YFormattedText::kUnlimitedWidth; }

    // Without a width limit, a cell that takes the rest of the row takes what its content needs.
    int32_t NaturalCellWidth(const YFormattedTextElement& element, int32_t rowPadding) {
        const auto* cell = dynamic_cast<const YFormattedTextContainer*>(&element);
        if (!cell) return 0;
        const int32_t pad = cell->padding + rowPadding;
        FlowLayout nested(m_drawer, m_pictures);
        // Passing m_width on keeps the nested layout unlimited as well, so rows inside the cell
        // are also sized by their content and a rule asks for no width.
        return nested.Run(*cell, 0, 0, m_width, 0, false, m_alpha, false).width + 2 * pad;
    }

    YDrawer& m_drawer;
    const YBitmap* const* m_pictures;
    std::vector<std::vector<Box>> m_lines;
    std::vector<Box> m_line;
    FlowLineBlock* m_kept = nullptr;
    int32_t m_x = 0;
    int32_t m_y = 0;
    int32_t m_lineHeight = 0;
    int32_t m_width = 0;
    int32_t m_widest = 0;
    bool m_singleLine = false;
    bool m_paint = false;
    uint8_t m_alpha = 255;
    int32_t m_originX = 0;
    int32_t m_originY = 0;
    int32_t m_availableHeight = 0;
};

} // namespace

// Runs the same layout as Paint without drawing. The size holds for a later Paint only when that
// uses the same width and singleLines; a width of kUnlimitedWidth or more measures the text
// without wrapping.
YSize YFormattedText::GetSize(YDrawer& drawer, int32_t width, bool singleLines) {
    return FlowLayout(drawer, m_pictures).Run(*this, 0, 0, width, 0, false, 255, singleLines);
}

// Starts at the top left of the rectangle and wraps at its width. The height serves only rows that
// fill the remaining space; lines are not stopped at the bottom edge here.
void YFormattedText::Paint(YDrawer& drawer, const YRect& rect, uint8_t alpha, bool singleLines) {
    FlowLayout(drawer, m_pictures)
        .Run(*this, rect.left, rect.top, rect.GetWidth(), rect.GetHeight(), true, alpha, singleLines);
}
