// Menu rows: their markup captions, submenus, click events and attachments, and the menu model.

#include "gui/controls/YMenuItem.h"

#include "gui/control/ControlText.h"
#include "gui/control/names/YNameTables.h"
#include "gui/controls/YPopupMenu.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/drawing/fonts/YFont.h"
#include "xml/YXMLEntityTable.h"

#include <algorithm>

namespace {
// "left,top": the markup fills the row.
constexpr int32_t kAlignLeftTop = 5;

YString Escaped(const YString& text) {
    YString out;
    // The text ends up inside markup, where a plain "<" or "&" would be read as the start of a tag
    // or an entity.
    EscapeXMLText(out, text);
    return out;
}

YString IconPart(int32_t icon) {
    // Without an icon just the image is left out. The cell from RowStart() remains, so the texts
    // of rows with and without icons line up.
    if (icon == -1) return {};
    const char* name = icon >= 0 && icon < YStdIconNames::kCount ? YStdIconNames::GetName(icon) : nullptr;
    return JoinText({YString("<img icon="), YString::FromCString(name ? name : ""),
                     YString(" align=center valign=center>")});
}

const YString& RowStart() {
    // Built on first use and then shared by the rows, which also keeps it clear of the order in
    // which other files initialise their statics.
    static const YString start(
        "<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX fillalpha=50 "
        "padding=3><center>");
    return start;
}
} // namespace

YString YMenuItem::BuildIconMarkup(const YString& text, int32_t icon, bool bold) {
    YString shown = Escaped(text);
    // The tag is added after escaping; the other way round it would show up as text.
    if (bold) shown = JoinText({YString("<b>"), shown});
    return JoinText({RowStart(), IconPart(icon), YString("</center></td><td valign=center><left>"), shown,
                     YString("</td></tr>")});
}

YString YMenuItem::BuildTitleMarkup(const YString& title, const YString& description, int32_t icon, bool bold) {
    YString shownTitle = Escaped(title);
    if (bold) shownTitle = JoinText({YString("<b>"), shownTitle, YString("</b>")});
    return JoinText({RowStart(), IconPart(icon), YString("</center></td><td valign=center autosize=1><left><b>"),
                     shownTitle, YString("</b><p><alpha value=128>"), description, YString("</td></tr>")});
}

YMenuItem::YMenuItem(const YString& text, int32_t icon, int64_t value_, bool bold)
    : value(value_), m_caption(YString(), 0) {
    m_caption.Edit().SetMarkup(BuildIconMarkup(text, icon, bold));
    PrepareCaption();
    // The markup fills whatever width it is given and so cannot tell how wide the row needs to be.
    // The plain text is kept beside it for GetFittedWidth.
    SetFittedText(text, icon, bold);
}

YMenuItem::YMenuItem(const YString& title, const YString& description, int32_t icon, int64_t value_)
    : value(value_), m_caption(YString(), 0) {
    m_caption.Edit().SetMarkup(BuildTitleMarkup(title, description, icon, false));
    PrepareCaption();
    // One of the two lines stands for the row's width, the longer by length, with the title
    // winning a tie. "Open" (4) over "Loads a file" (12) is measured by the description.
    SetFittedText(title.GetLength() >= description.GetLength() ? title : description, icon, true);
}

YMenuItem::YMenuItem(YSharedText& caption, int64_t value_) : value(value_), m_caption(caption) {
    // No fitted text is recorded on this path, so GetFittedWidth answers -1 and the caption
    // measures itself.
    caption = YSharedText();
}

YMenuItem::~YMenuItem() {
    DisconnectAllEvents();
    // Goes through the setter so that an owned submenu is deleted and a foreign one is left alone.
    SetSubmenu(nullptr, false);
    m_tagged.Clear();
}

void YMenuItem::PrepareCaption() {
    YText& caption = m_caption.Edit();
    caption.alignment = kAlignLeftTop;
    caption.SetBorders(0, 0);
}

void YMenuItem::SetSubmenu(YPopupMenu* submenu, bool owned) {
    // Passing the current submenu again does not delete it, so a call can change the ownership
    // alone. A null submenu is never marked as owned.
    if (m_ownsSubmenu && m_submenu && m_submenu != submenu) delete m_submenu;
    m_submenu = submenu;
    m_ownsSubmenu = owned && submenu ? 1 : 0;
}

void YMenuItem::SetFittedText(const YString& text, int32_t icon, bool bold, int32_t fixedWidth) {
    m_fittedText = text;
    m_fittedIcon = icon;
    m_fittedBold = bold;
    m_fixedWidth = fixedWidth;
    m_hasFitted = true;
}

int32_t YMenuItem::GetFittedWidth(YDrawer& drawer) const {
    // The answers are tried in order: -1 without fitted text, then a fixed width, where 0 is a
    // valid value, and last the icon cell plus the text.
    if (!m_hasFitted) return -1;
    if (m_fixedWidth >= 0) return m_fixedWidth;
    // The icon cell is as wide as the widest standard icon, with 3 pixels of padding each side.
    constexpr int32_t kMetricMaxStdIconSizeX = 18;
    constexpr int32_t kCellPadding = 3;
    constexpr int32_t kFontBold = 1;
    // With a widest icon of 16 pixels the cell takes 16 + 6 = 22, so a text of 60 pixels makes the
    // row 82 wide. Without a usable font the cell alone is returned.
    int32_t width = drawer.GetMetric(kMetricMaxStdIconSizeX) + 2 * kCellPadding;
    if (YFont* font = drawer.GetFont(m_fittedBold ? kFontBold : -1); font && font->GetFace())
        width += font->GetFace()->GetTextWidth(m_fittedText, font->upperCase != 0);
    return width;
}

int32_t YMenuItem::MeasureHeight(YListBox& list, YDrawer& drawer, int32_t /*width*/, bool isCurrent) {
    return YListItem::MeasureHeight(list, drawer, 0, isCurrent);
}

YTextMenuItem::YTextMenuItem(const YString& text) : YMenuItem(text, -1, 0, false), m_text(text) {}

YTextMenuItem::~YTextMenuItem() = default;

// --- The menu model ---

YMenuListModel::~YMenuListModel() { Clear(); }

YMenuItem* YMenuListModel::GetMenuItem(int32_t index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return m_items[static_cast<size_t>(index)];
}

int32_t YMenuListModel::IndexOf(const YListItem* item) const {
    // The rows are compared as YListItem because that is the second base of YMenuItem, and its
    // address differs from that of the whole row.
    for (size_t i = 0; i < m_items.size(); ++i)
        if (static_cast<const YListItem*>(m_items[i]) == item) return static_cast<int32_t>(i);
    return -1;
}

int32_t YMenuListModel::MoveItem(int32_t from, int32_t to) {
    const int32_t count = GetCount();
    if (count == 0) return to;
    // Both positions are clamped, then the rows between them shift by one. From A B C D, moving 0
    // to 2 gives B C A D, and moving 3 to 1 gives A D B C.
    const int32_t a = std::clamp(from, 0, count - 1);
    const int32_t b = std::clamp(to, 0, count - 1);
    const auto first = m_items.begin();
    if (a < b)
        std::rotate(first + a, first + a + 1, first + b + 1);
    else if (b < a)
        std::rotate(first + b, first + a, first + a + 1);
    return to;
}

void YMenuListModel::Clear() {
    std::vector<YMenuItem*> items;
    // The model already counts as empty while the rows are destroyed, so a lookup made from a
    // destructor cannot return a deleted row. Rows that are not owned are just forgotten.
    items.swap(m_items);
    if (m_owned)
        for (YMenuItem* item : items) delete item;
}
