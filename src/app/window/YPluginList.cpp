// The plug-in list of the main window: the scrolled list with a heading and a grid per category,
// one selectable tile per plug-in with its picture, caption, state text and home button, the
// pictures' cache, the rows' refresh and every way of selecting.

#include "app/window/YMainWindow.h"
#include "app/window/YSameText.h"

#include "core/YException.h"
#include "core/YLockGuard.h"
#include "core/containers/YTaggedEntryTable.h"
#include "core/format/YFormatter.h"
#include "core/format/YTextJoin.h"
#include "core/text/YPathText.h"
#include "core/values/YVariant.h"
#include "delivery/YDelivery.h"
#include "gui/controls/ControlFactory.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YPanel.h"
#include "gui/controls/YScrollerContainer.h"
#include "gui/controls/YStatic.h"
#include "gui/control/layouts/LayoutCells.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/dialogs/YMessageBoxes.h"
#include "gui/drawing/drawer/YDrawer.h"
#include "gui/drawing/fonts/YFont.h"
#include "gui/drawing/text/YFormattedText.h"
#include "installer/YKestrawinEngine.h"
#include "installer/YPluginEntry.h"
#include "net/YHTTPURL.h"
#include "system/files/YFile.h"
#include "system/streams/YFileStream.h"
#include "xml/YXMLItem.h"
#include "xml/YXMLLastingNames.h"

#include <algorithm>
#include <string>

namespace {

constexpr int32_t kFontLarge3 = 6;
constexpr int32_t kHomeIcon = 95;
constexpr uint8_t kUnselectedAlpha = 16;

constexpr char kTileHelp[] =
    "By clicking plugin image, you select or de-select current plugin for installation. If you want to gather "
    "more information, you can visit plugin webpage by clicking the 'home' icon.";
// The pictures decoded while the window builds: about the rows of tiles that a first frame shows
// at the window's usual size; the others wait for their first paint.
constexpr size_t kPicturesDecodedAhead = 16;
// Pictures are made at twice the size they are shown at.
constexpr int32_t kPictureSizeDivisor = 2;
constexpr char kIncompatibleTail[] = ".\nTo (un)install this plugin, update your packages or enable beta versions.";

bool StartsWithNoCase(const YString& text, const char* prefix) {
    const YString start = YString::FromCString(prefix);
    return text.GetLength() >= start.GetLength() && text.CompareNoCase(0, start, 0, start.GetLength()) == 0;
}

void StoreIndex(YControl* control, int32_t index) {
    control->GetTaggedEntries().StoreValue(0, reinterpret_cast<void*>(static_cast<intptr_t>(index)));
}

int32_t ReadIndex(YControl& control) {
    YTaggedEntry* entry = control.GetTaggedEntries().Find(0);
    return entry ? static_cast<int32_t>(reinterpret_cast<intptr_t>(entry->pointer)) : -1;
}

// The second line of a tile's caption: the definition's postfix, coloured, or "FREE" for the free
// effects. Server text is escaped before it joins the markup.
YString PostfixMarkup(const YString& postfix, const YString& category) {
    if (postfix.CompareNoCase(YString("(new)")) == 0) return Cat("<cgreen>", EscapeMarkup(postfix), "</cgreen>");
    if (postfix.CompareNoCase(YString("(alpha)")) == 0) return Cat("<cblue>", EscapeMarkup(postfix), "</cblue>");
    if (category.CompareNoCase(YString("Free effects")) == 0) return YString("<cred>FREE</cred>");
    return EscapeMarkup(postfix);
}

// What every tile shares, the measuring tile included.
YPluginTile* MakeTile(YControl* container, const YString& name, YPluginTile::Measure* measure,
                      std::function<YPluginTileLook()> look, std::function<void()> buildContents) {
    auto* tile = new YPluginTile(container, name, measure, std::move(look), std::move(buildContents));
    tile->fillAlpha = kUnselectedAlpha;
    tile->fillColorIndex = 1;
    tile->minClientSize.width = YMainWindow::kTileMinWidth;
    // The grid gives its rows the free height; a tile keeps its own.
    tile->layoutRatioY = 0;
    return tile;
}

// The fill and toggle of a tile as selected or not.
void ShowTileSelection(YHelpButtonPanel& tile, bool selected) {
    tile.toggled = selected;
    tile.fillAlpha = selected ? YMainWindow::kSelectedAlpha : kUnselectedAlpha;
    tile.fillColorIndex = selected ? 3 : 1;
}

} // namespace

YString TileCaptionMarkup(const YString& shownName, const YString& postfix, const YString& category) {
    return Cat("<center><l1>", EscapeMarkup(shownName), "</l1><spacer><spacer><i>", PostfixMarkup(postfix, category),
               "</i>");
}

namespace {

// The tree the caption markup reads as, made without writing and reading the markup: a run of
// each text, in the markup's styles. Texts the reader would change (line breaks and tabs read as
// blanks) or that need escaping go through the markup instead.
bool IsPlainCaptionText(const YString& text) {
    // The characters below 64 that the markup would read otherwise, one bit each.
    constexpr uint64_t kMarkupCharacters = (uint64_t{1} << '&') | (uint64_t{1} << '<') | (uint64_t{1} << '>') |
                                           (uint64_t{1} << '\r') | (uint64_t{1} << '\n') | (uint64_t{1} << '\t');
    if (text.GetLength() > (1 << 16)) return false;
    return text.VisitText([](const auto* chars, int32_t length) {
        for (int32_t i = 0; i < length; ++i) {
            const uint32_t c = chars[i];
            if (c < 64 && ((kMarkupCharacters >> c) & 1) != 0) return false;
        }
        return true;
    });
}

void AddCaptionRun(YFormattedText& caption, const YString& text, int32_t font, int32_t color) {
    if (text.IsEmpty()) return;
    auto run = std::make_unique<YFormattedTextRun>();
    // Stored as the reader stores a run: its own UTF-16 copy.
    text.VisitText([&run](const auto* chars, int32_t length) {
        if constexpr (sizeof(*chars) == sizeof(char16_t)) {
            run->text.Append(chars, length);
        } else {
            std::u16string wide(chars, chars + length);
            run->text.Append(wide.data(), length);
        }
    });
    run->fontIndex = font;
    run->colorIndex = color;
    run->alignment = 1;
    caption.Children().push_back(std::move(run));
}

} // namespace

namespace {

// <center>: every element centred; <l1>: the first large font; <i>: italic; the colours red 2,
// green 3, blue 4; <spacer>: 8 pixels across.
constexpr int32_t kLargeFont = 4, kItalicFont = 2, kCaptionSpacer = 8;

} // namespace

YTileCaptionRuns TileCaptionRuns(const YString& shownName, const YString& postfix, const YString& category) {
    YTileCaptionRuns runs;
    if (!IsPlainCaptionText(shownName) || !IsPlainCaptionText(postfix)) return runs;
    runs.plain = true;
    runs.name = shownName;
    runs.second = postfix;
    if (postfix.CompareNoCase(YString("(new)")) == 0)
        runs.secondColor = 3;
    else if (postfix.CompareNoCase(YString("(alpha)")) == 0)
        runs.secondColor = 4;
    else if (category.CompareNoCase(YString("Free effects")) == 0) {
        runs.second = YString("FREE");
        runs.secondColor = 2;
    }
    return runs;
}

std::unique_ptr<YFormattedText> MakeTileCaption(const YTileCaptionRuns& runs) {
    auto caption = std::make_unique<YFormattedText>();
    caption->Children().reserve(4);
    AddCaptionRun(*caption, runs.name, kLargeFont, 0);
    for (int k = 0; k < 2; ++k) {
        auto spacer = std::make_unique<YFormattedTextObject>(YFormattedTextElement::kSpacer);
        spacer->value = kCaptionSpacer;
        spacer->alignment = 1;
        caption->Children().push_back(std::move(spacer));
    }
    AddCaptionRun(*caption, runs.second, kItalicFont, runs.secondColor);
    return caption;
}

YSize TileCaptionExtent(const YTileCaptionRuns& runs, YDrawer& drawer) {
    // As the caption's runs lay out: the spacers one pixel high, each run as high as its font's
    // line; a run without text or font adds nothing.
    YSize extent{2 * kCaptionSpacer, 1};
    const auto add = [&](const YString& text, int32_t fontIndex) {
        YFont* font = drawer.GetFont(fontIndex);
        if (text.IsEmpty() || !font || !font->GetFace()) return;
        extent.width += font->GetFace()->GetTextWidth(text, font->upperCase != 0);
        extent.height = std::max(extent.height, font->GetFace()->GetLineHeight());
    };
    add(runs.name, kLargeFont);
    add(runs.second, kItalicFont);
    return extent;
}

std::unique_ptr<YFormattedText> MakeTileCaption(const YString& shownName, const YString& postfix,
                                                const YString& category) {
    const YTileCaptionRuns runs = TileCaptionRuns(shownName, postfix, category);
    if (runs.plain) return MakeTileCaption(runs);
    auto caption = std::make_unique<YFormattedText>();
    caption->SetText(TileCaptionMarkup(shownName, postfix, category));
    return caption;
}

void YMainWindow::BuildList() {
    m_list = new YScrollerContainer(m_pluginsPage, YString("AddOns"), YScrollerContainer::kScrollVertical, kDisplay);
    m_list->options |= YScrollerContainer::kWheelWithoutModifier;
    m_list->minClientSize.height = 400;
    m_pluginsPage->SetClientControl(m_list);
    YControl* inner = m_list->GetInnerContainer();

    m_tiles.resize(m_catalog.GetRecords().size());
    // A grid needs no more columns than it has tiles: the others would stand empty and take no
    // width, yet a count from the server far beyond any screen would be measured at every layout.
    std::vector<int32_t> tileCounts(m_catalog.GetCategories().size(), 0);
    for (const YPluginRecord& record : m_catalog.GetRecords())
        if (record.categoryIndex >= 0) ++tileCounts[static_cast<size_t>(record.categoryIndex)];
    std::vector<YPluginTileGrid*>& grids = m_grids;
    grids.clear();
    for (const YPluginCategory& category : m_catalog.GetCategories()) {
        auto* heading = new YStatic(inner, YString(), MakeLaidOutCaption(category.name, 24), false);
        heading->SetFontIndex(kFontLarge3);
        (new YSideLayout(inner, YSideLayout::kTop))->AddChild(heading);
        m_categoryLabels.push_back(heading);
        // The grid stands in a strip of its own under its heading, as high as its rows: a grid
        // laid straight into the list would take all the height left.
        auto* body = new YControl(inner, YString());
        body->tabStop = false;
        body->SetControlType(kEmpty);
        (new YSideLayout(inner, YSideLayout::kTop))->AddChild(body);
        const int32_t tiles = tileCounts[grids.size()];
        grids.push_back(new YPluginTileGrid(body, std::clamp(category.columns, 1, std::max(tiles, 1)), *m_list));
    }
    BuildMeasuringTile(inner);
    // The tiles wait for their category to come into view; their rows are there from the start.
    std::vector<std::vector<int32_t>> members(grids.size());
    {
        // The rows write their marks under one hold of the settings lock.
        YLockGuard guard(&m_host.GetEngine().GetSettingsLock());
        for (YPluginRecord& record : m_catalog.GetRecords()) {
            if (record.categoryIndex < 0) continue;
            PrepareRow(record);
            members[static_cast<size_t>(record.categoryIndex)].push_back(record.listIndex);
        }
    }
    for (size_t category = 0; category < grids.size(); ++category) {
        if (members[category].empty()) continue;
        YPluginTileGrid* grid = grids[category];
        YPluginTileGrid::Waiting waiting;
        waiting.count = members[category].size();
        waiting.cell = [this, indices = members[category]](size_t place) { return WaitingTileCell(indices[place]); };
        waiting.make = [this, grid, indices = std::move(members[category])] {
            for (const int32_t index : indices)
                BuildTile(grid->GetControl(), grid, m_catalog.GetRecords()[static_cast<size_t>(index)]);
        };
        grid->SetWaiting(std::move(waiting));
    }
    // The pictures come later, in the same order: the window goes on building while the loader's
    // thread reads the files, so that it seldom has to wait for them.
    m_picturesPending = true;
}

void YMainWindow::TakeListPictures() {
    if (!m_picturesPending) return;
    m_picturesPending = false;
    for (YPluginRecord& record : m_catalog.GetRecords())
        if (record.categoryIndex >= 0) LoadPicture(record, m_tiles[static_cast<size_t>(record.listIndex)]);
    m_pictureLoader.reset();
}

namespace {

// The loader's files: as GetPictureFile, with the folder made once (it ends in its own name, and a
// plain file name joins it after one "/"); a name that would leave the folder is not read.
YPluginPictureLoader::FileOfName PictureFileOfName(YString folder) {
    if (folder.GetAt(folder.GetLength() - 1) != u'/') folder.Append(u'/');
    return [folder](const YString& pluginName) {
        const YString name = Cat(pluginName, "00.png");
        return YDelivery::IsPlainFileName(name) ? Cat(folder, name) : YString();
    };
}

std::shared_ptr<YPluginPictureLoader> MakePictureLoader(const YString& folder, std::vector<YString> names) {
    return std::make_shared<YPluginPictureLoader>(std::move(names), PictureFileOfName(folder), kPicturesDecodedAhead,
                                                  kPictureSizeDivisor);
}

// Whether the loader's slots are the catalog's tiles, by their names (empty for a plug-in without
// a tile picture).
bool ReadsPicturesOf(const YPluginPictureLoader& loader, const YPluginCatalog& catalog) {
    const auto& records = catalog.GetRecords();
    if (loader.GetSlotCount() != records.size()) return false;
    for (const YPluginRecord& record : records) {
        const YString& name = loader.GetName(static_cast<size_t>(record.listIndex));
        if (record.categoryIndex < 0 ? !name.IsEmpty() : !SameText(name, record.name)) return false;
    }
    return true;
}

} // namespace

std::shared_ptr<YPluginPictureLoader> YMainWindow::StartPictureReading(const YString& dataFolder,
                                                                       const YXMLItem& definition) {
    return MakePictureLoader(CombinePaths(dataFolder, "PluginPictures"), YPluginCatalog::PictureNames(definition));
}

void YMainWindow::StartPictureLoader(std::shared_ptr<YPluginPictureLoader> started) {
    if (started && ReadsPicturesOf(*started, m_catalog)) {
        m_pictureLoader = std::move(started);
        return;
    }
    // Read in the order the tiles are built.
    std::vector<YString> names(m_catalog.GetRecords().size());
    for (const YPluginRecord& record : m_catalog.GetRecords())
        if (record.categoryIndex >= 0) names[static_cast<size_t>(record.listIndex)] = record.name;
    m_pictureLoader = MakePictureLoader(GetPictureFolder(), std::move(names));
}

void YMainWindow::BuildMeasuringTile(YControl* container) {
    YPluginTile* tile = MakeTile(container, YString(), nullptr, {}, {});
    tile->pressedLook = true;
    auto* margins = new YPlacementLayout(tile, 8, 8, 8, 8);
    m_measuringTile.tile = tile;
    m_measuringTile.bitmap = std::make_unique<YPluginPictureBitmap>();
    BuildTileContents(m_measuringTile, nullptr);
    tile->Show(false);
    m_tileMeasure = std::make_unique<YPluginTile::Measure>(*tile, *margins, *m_measuringTile.picture,
                                                           *m_measuringTile.caption, *m_measuringTile.stateText);
    // Made as every tile is, never given contents.
    m_waitingTile = MakeTile(container, YString(), m_tileMeasure.get(), [this] { return m_waitingLook; }, [] {});
    m_waitingTile->pressedLook = true;
    m_tileMargins = new YPlacementLayout(m_waitingTile, 8, 8, 8, 8);
    m_waitingTile->Show(false);
}

void YMainWindow::PrepareRow(YPluginRecord& record) {
    YPluginTileControls& controls = m_tiles[static_cast<size_t>(record.listIndex)];
    // The caption is made with the tile's controls; until then the tile measures by its runs. One
    // that needs its markup is made now.
    controls.captionRuns = TileCaptionRuns(record.shownName, record.postfix, record.category);
    if (!controls.captionRuns.plain)
        MakeSharedFormattedText(controls.captionText, MakeTileCaption(record.shownName, record.postfix, record.category));
    WriteRowMarks(record);
    ShowRowMarks(record);
}

YSize YMainWindow::WaitingTileCell(int32_t listIndex) {
    TakeListPictures();
    YPluginTileControls& controls = m_tiles[static_cast<size_t>(listIndex)];
    const YPluginEntry& entry = *m_catalog.GetRecords()[static_cast<size_t>(listIndex)].entry;
    // As the tile will show the row once made: its selection and state text follow the entry.
    YWaitingTileCell wanted;
    wanted.style = &m_waitingTile->GetStyle();
    wanted.styleChanges = m_waitingTile->GetStyleChanges();
    wanted.picture = controls.bitmap.get();
    if (wanted.picture) wanted.pictureSize = wanted.picture->GetSize();
    wanted.installed = entry.IsInstalled();
    wanted.selected = entry.IsSelected();
    YWaitingTileCell& known = controls.waitingCell;
    if (known.style == wanted.style && known.styleChanges == wanted.styleChanges && known.picture == wanted.picture &&
        known.pictureSize == wanted.pictureSize && known.installed == wanted.installed &&
        known.selected == wanted.selected)
        return known.cell;
    m_waitingLook = {controls.bitmap.get(), &controls.captionText, &controls.captionRuns, wanted.installed,
                     wanted.selected};
    // Tiles of the same content size and selection take the same room: the waiting tile itself
    // is measured only for a content it has not had yet under this style.
    const YSize content = m_tileMeasure->ContentSize(m_waitingLook);
    if (m_waitingCellsStyle != wanted.style || m_waitingCellsStyleChanges != wanted.styleChanges) {
        m_waitingCells.clear();
        m_waitingCellsStyle = wanted.style;
        m_waitingCellsStyleChanges = wanted.styleChanges;
    }
    const auto same = std::find_if(m_waitingCells.begin(), m_waitingCells.end(), [&](const YWaitingCellKind& kind) {
        return kind.content == content && kind.selected == wanted.selected;
    });
    if (same != m_waitingCells.end()) {
        wanted.cell = same->cell;
    } else {
        ShowTileSelection(*m_waitingTile, wanted.selected);
        m_waitingTile->InvalidateMinimalSizes();
        wanted.cell = CellMinimum(m_waitingTile);
        m_waitingCells.push_back({content, wanted.selected, wanted.cell});
    }
    known = wanted;
    return known.cell;
}

bool YMainWindow::IsTileWaiting(const YPluginRecord& record) const {
    return record.categoryIndex >= 0 && !m_tiles[static_cast<size_t>(record.listIndex)].tile;
}

void YMainWindow::MakeCategoryTiles(int32_t categoryIndex, bool layOut) {
    if (categoryIndex < 0 || categoryIndex >= static_cast<int32_t>(m_grids.size())) return;
    YPluginTileGrid& grid = *m_grids[static_cast<size_t>(categoryIndex)];
    if (!grid.HasWaiting()) return;
    TakeListPictures();
    grid.MakeWaiting();
    YControl* body = grid.GetControl();
    if (layOut && body->GetSize().width > 0 && body->GetSize().height > 0) body->LayoutChildren();
}

void YMainWindow::MakeAllTiles() {
    for (size_t category = 0; category < m_grids.size(); ++category)
        MakeCategoryTiles(static_cast<int32_t>(category), true);
}

YControl* YMainWindow::GetCategoryBody(int32_t categoryIndex) const {
    return m_grids.at(static_cast<size_t>(categoryIndex))->GetControl();
}

YHelpButtonPanel* YMainWindow::MadeTile(YPluginRecord& record) {
    if (IsTileWaiting(record)) MakeCategoryTiles(record.categoryIndex, false);
    return m_tiles[static_cast<size_t>(record.listIndex)].tile;
}

void YMainWindow::BuildTile(YControl* container, YLayout* grid, YPluginRecord& record) {
    YPluginTileControls& controls = m_tiles[static_cast<size_t>(record.listIndex)];
    const int32_t index = record.listIndex;
    YPluginTile* tile = MakeTile(
        container, record.shownName, m_tileMeasure.get(),
        [&controls] {
            return YPluginTileLook{controls.bitmap.get(), &controls.captionText, &controls.captionRuns,
                                   controls.installedShown, controls.tile->toggled};
        },
        [this, index] {
            YPluginRecord& owner = m_catalog.GetRecords()[static_cast<size_t>(index)];
            BuildTileContents(m_tiles[static_cast<size_t>(index)], &owner);
        });
    tile->SetHelpText(YString(kTileHelp));
    tile->toggleCallback = [this](YHelpButtonPanel& panel) { OnTileToggled(panel); };
    tile->textCallback = [this](const YString& name) { ShowCompatibilityWarning(name); };
    tile->text = record.name;
    grid->AddChild(tile);
    // Its margins follow the scale the window is built at, whenever the tile is made.
    new YPlacementLayout(tile, *m_tileMargins);
    tile->pressedLook = true;
    controls.tile = tile;
    // The row as it stands: the count of selected plug-ins counted the row already.
    ShowTileSelection(*tile, record.entry->IsSelected());
    controls.installedShown = record.entry->IsInstalled();
}

void YMainWindow::BuildTileContents(YPluginTileControls& controls, YPluginRecord* record) {
    YHelpButtonPanel* tile = controls.tile;
    auto& bitmap = static_cast<YPluginPictureBitmap&>(*controls.bitmap);
    controls.picture = new YPluginPicture(tile, bitmap, record ? GetPictureFile(record->name) : YString(),
                                          [this] { m_relayoutPending.store(true); });
    controls.picture->layoutPlacement = 4; // centre, top

    if (!controls.captionText.Get() && controls.captionRuns.plain)
        MakeSharedFormattedText(controls.captionText, MakeTileCaption(controls.captionRuns));
    controls.caption = new YStatic(tile, YString(), controls.captionText, false);
    controls.caption->layoutPlacement = 0;
    (new YSideLayout(tile, YSideLayout::kTop))->AddChild(controls.picture);
    (new YSideLayout(tile, YSideLayout::kTop))->AddChild(controls.caption);

    controls.stateText = new YStatic(tile, YString(), PluginStateCaption(controls.installedShown), false);
    controls.stateText->layoutRatioX = 100;
    YSharedText icon;
    MakeSharedIconText(icon, kHomeIcon, 0);
    controls.webButton = new YButton(tile, YString("www"), icon);
    controls.webButton->layoutRatioX = 0;
    controls.webButton->SetLookKind(true);
    auto* row = new YSideLayout(tile, YSideLayout::kTop);
    row->AddChild(controls.stateText);
    row->AddChild(controls.webButton);
    if (!record) return;

    // The link of the home button, made with it. The name is the server's and may hold blanks:
    // the browser gets one escaped path segment.
    controls.webLink = Cat(m_host.GetMakerWebAddress(), PercentEncodePathSegment(record->name));
    for (YControl* text : {static_cast<YControl*>(controls.picture), static_cast<YControl*>(controls.caption),
                           static_cast<YControl*>(controls.stateText)}) {
        // The texts take their own clicks, which toggle the tile.
        text->hitTestsToParent = false;
        StoreIndex(text, record->listIndex);
        text->GetClickEvent(kClick).Add([this](YControl& sender) { OnPluginClick(sender); });
    }
    StoreIndex(controls.webButton, record->listIndex);
    controls.webButton->GetClickEvent(kClick).Add([this](YControl& sender) { OnPluginWebPage(sender); });
}

YPluginTileControls& YMainWindow::GetTileControls(int32_t listIndex) {
    TakeListPictures();
    YPluginTileControls& controls = m_tiles.at(static_cast<size_t>(listIndex));
    const YPluginRecord& record = m_catalog.GetRecords().at(static_cast<size_t>(listIndex));
    if (IsTileWaiting(record)) MakeCategoryTiles(record.categoryIndex, true);
    if (auto* tile = static_cast<YPluginTile*>(controls.tile)) tile->EnsureContents();
    return controls;
}

void YMainWindow::BuildAllTileContents() {
    MakeAllTiles();
    for (YPluginTileControls& controls : m_tiles)
        if (auto* tile = static_cast<YPluginTile*>(controls.tile)) tile->EnsureContents();
}

YString YMainWindow::GetPictureFolder() const { return CombinePaths(m_host.GetDataFolder(), "PluginPictures"); }

YString YMainWindow::GetPictureFile(const YString& pluginName) const {
    return CombinePaths(GetPictureFolder(), Cat(pluginName, "00.png"));
}

YPluginPictureBitmap& YMainWindow::LoadPicture(YPluginRecord& record, YPluginTileControls& controls) {
    const auto slot = static_cast<size_t>(record.listIndex);
    auto bitmap = std::make_unique<YPluginPictureBitmap>();
    // Only the file's structure is checked here; its pixels wait for the picture's first paint,
    // which deletes the file in turn when they do not decode. Read before anything is asked about
    // the file (while the window builds, by the loader's thread): at a start most pictures are
    // there, and one question less per tile counts. The loader reads no file of a name that is
    // not a plain file name, so a picture it read needs no check of its name.
    bool decodedAhead = false;
    bool prepared = m_pictureLoader && bitmap->Prepare(m_pictureLoader->TakeData(slot, decodedAhead));
    // The name comes from the server's list: a picture whose file name would leave the picture
    // folder (or name a folder) is neither fetched, read nor deleted.
    if (!prepared && !YDelivery::IsPlainFileName(Cat(record.name, "00.png"))) {
        m_host.GetEngine().WriteLogLine(
            YFormatter("Picture of plug-in {0} refused: the name is not a plain file name.").AddText(record.name).GetResult());
        YPluginPictureBitmap& empty = *bitmap;
        controls.bitmap = std::move(bitmap);
        return empty;
    }
    if (!m_pictureLoader) prepared = bitmap->Prepare(GetPictureFile(record.name));
    if (prepared && decodedAhead) bitmap->DecodeAheadIn(m_pictureLoader, slot);
    if (!prepared) {
        const YString file = GetPictureFile(record.name);
        if (!YFile::Exists(file)) {
            // A picture that is there is never fetched again; a failed fetch leaves a file the
            // check below refuses and deletes, so the next start tries again. No message either way.
            try {
                const YString folder = GetPictureFolder();
                if (!YFile::DirectoryExists(folder)) YFile::CreatePath(folder);
                YFileStream stream(file, YFileStream::kWrite | YFileStream::kCreate);
                (void)m_host.FetchServerFile(Cat("/download/PluginPictures/", record.name, "00.png"), stream);
            } catch (const YException&) {
            }
            prepared = bitmap->Prepare(file);
        }
        if (!prepared) {
            m_host.GetEngine().WriteLogLine(
                YFormatter("Picture of plug-in {0} refused: not a readable PNG picture.").AddText(record.name).GetResult());
            RunGuarded(YString("Delete image"), [&] { YFile::Delete(file); });
        }
    }
    bitmap->SetSizeDivisor(kPictureSizeDivisor);
    YPluginPictureBitmap& shown = *bitmap;
    controls.bitmap = std::move(bitmap);
    return shown;
}

// --- Rows ---

YPluginRecord* YMainWindow::RecordOf(YControl& sender) {
    const int32_t index = ReadIndex(sender);
    auto& records = m_catalog.GetRecords();
    if (index < 0 || index >= static_cast<int32_t>(records.size())) return nullptr;
    return &records[static_cast<size_t>(index)];
}

YPluginRecord* YMainWindow::RecordOf(YPluginEntry& entry) {
    for (YPluginRecord& record : m_catalog.GetRecords())
        if (record.entry == &entry) return &record;
    return nullptr;
}

void YMainWindow::UpdateRow(YPluginEntry& entry) {
    if (YPluginRecord* record = RecordOf(entry)) UpdateRecordRow(*record);
}

void YMainWindow::UpdateRecordRow(YPluginRecord& record) {
    {
        YLockGuard guard(&m_host.GetEngine().GetSettingsLock());
        WriteRowMarks(record);
    }
    ShowRowMarks(record);
}

void YMainWindow::WriteRowMarks(YPluginRecord& record) {
    // The names every row writes, made once; the flags are stored as their 8-bit variants.
    static const YXMLSharedKey kInstall{LastingKeyOf(YString("Install"))},
        kInstalled{LastingKeyOf(YString("Installed"))}, kUninstall{LastingKeyOf(YString("Uninstall"))};
    const YPluginEntry& entry = *record.entry;
    YXMLItem& item = *record.settingsItem;
    item.StoreAttributeInt8(kInstall, entry.IsInstallRequested() ? 1 : 0);
    item.StoreAttributeInt8(kInstalled, entry.IsInstalled() ? 1 : 0);
    item.StoreAttributeInt8(kUninstall, entry.IsUninstallRequested() ? 1 : 0);
}

void YMainWindow::ShowRowMarks(YPluginRecord& record) {
    YPluginEntry& entry = *record.entry;
    // An uninstall request wins over the installed mark; a row with neither keeps the user's choice.
    if (entry.IsInstalled() || entry.IsInstallRequested()) entry.SetSelected(true);
    if (entry.IsUninstallRequested()) entry.SetSelected(false);
    if (std::this_thread::get_id() == m_guiThread)
        RefreshRowControls(record);
    else
        m_rowsChanged.store(true);
}

void YMainWindow::RefreshChangedRows() {
    if (!m_rowsChanged.exchange(false)) return;
    for (YPluginRecord& record : m_catalog.GetRecords()) RefreshRowControls(record);
    Relayout();
}

void YMainWindow::RefreshRowControls(YPluginRecord& record) {
    YPluginTileControls& controls = m_tiles[static_cast<size_t>(record.listIndex)];
    if (!controls.tile) return;
    SetTileSelected(controls, *record.entry, record.entry->IsSelected());
    // A tile without its controls measures and later builds its state text from this.
    controls.installedShown = record.entry->IsInstalled();
    if (controls.stateText) controls.stateText->SetCaption(PluginStateCaption(controls.installedShown));
}

void YMainWindow::SetTileSelected(YPluginTileControls& controls, YPluginEntry& entry, bool selected) {
    entry.SetSelected(selected);
    if (!controls.tile) return;
    ShowTileSelection(*controls.tile, selected);
    controls.tile->Invalidate();
    UpdateSelectedCount();
}

void YMainWindow::OnTileToggled(YHelpButtonPanel& tile) {
    for (YPluginRecord& record : m_catalog.GetRecords())
        if (m_tiles[static_cast<size_t>(record.listIndex)].tile == &tile) record.entry->SetSelected(tile.toggled);
    UpdateSelectedCount();
}

int32_t YMainWindow::CountSelected() const {
    // A row whose tile is still to come shows its entry's selection once the tile is made.
    int32_t count = 0;
    for (const YPluginRecord& record : m_catalog.GetRecords()) {
        if (record.categoryIndex < 0) continue;
        const YHelpButtonPanel* tile = m_tiles[static_cast<size_t>(record.listIndex)].tile;
        if (tile ? tile->toggled : record.entry->IsSelected()) ++count;
    }
    return count;
}

void YMainWindow::UpdateSelectedCount() {
    if (!m_selectedCount) return;
    YSharedText caption = MakeLaidOutCaption(YString::FromInteger(CountSelected()), 24);
    caption.Edit().alignment = 0;
    m_selectedCount->SetCaption(caption);
}

// --- Clicks ---

void YMainWindow::OnPluginClick(YControl& sender) {
    YPluginRecord* record = RecordOf(sender);
    if (!record) return;
    YPluginTileControls& controls = m_tiles[static_cast<size_t>(record->listIndex)];
    const bool compatible = record->entry->IsKernelCompatible();
    // A kernel that has caught up exactly leaves the engine's mark as it was; the text click
    // still lets the tile toggle again.
    if (compatible) record->entry->SetSelectable(true);
    if (controls.tile) controls.tile->pressedLook = record->entry->IsSelectable();
    if (!compatible) {
        ShowIncompatibleFromText(*record);
        return;
    }
    if (controls.tile) controls.tile->OnClick(false);
}

void YMainWindow::ShowIncompatibleFromText(YPluginRecord& record) {
    YString minimum;
    record.entry->GetMinKernelVersion(minimum);
    ShowInformationOk(this,
                      Cat("The ", record.name, " plugin is not compatible with current version: ",
                          m_host.GetEngine().GetKernelVersion(), ". It requires minimum version: ", minimum,
                          kIncompatibleTail),
                      YString());
}

void YMainWindow::ShowCompatibilityWarning(const YString& name) {
    ShowInformationOk(this,
                      Cat("The ", name, " plugin is not compatible with current version : ",
                          m_host.GetEngine().GetKernelVersion(), kIncompatibleTail),
                      YString());
}

void YMainWindow::OnPluginWebPage(YControl& sender) {
    YPluginRecord* record = RecordOf(sender);
    if (!record) return;
    // Only web addresses reach the browser, as one argument: the link's name part comes from the
    // server's definition.
    const YString& link = m_tiles[static_cast<size_t>(record->listIndex)].webLink;
    if (StartsWithNoCase(link, "http://") || StartsWithNoCase(link, "https://")) m_host.OpenWebPage(link);
}

// --- Selecting ---

bool YMainWindow::IsTileShown(const YHelpButtonPanel* tile) {
    if (!tile) return false;
    const YSize size = tile->GetSize();
    return size.width > 0 && size.height > 0 && tile->IsShownInTree();
}

void YMainWindow::SelectAllPlugins() {
    MakeAllTiles();
    constexpr uint8_t kRevealKeys = YControlMessage::kControl | YControlMessage::kShift | YControlMessage::kAlt;
    if ((GetInputState() & kRevealKeys) == kRevealKeys) {
        for (YPluginRecord& record : m_catalog.GetRecords()) {
            YHelpButtonPanel* tile = m_tiles[static_cast<size_t>(record.listIndex)].tile;
            if (tile && record.inHiddenCategory && tile->IsEnabledInTree()) tile->Show(true);
        }
        if (!m_categoryLabels.empty()) m_categoryLabels.back()->Show(true);
        Relayout();
        return;
    }
    for (YPluginRecord& record : m_catalog.GetRecords()) {
        YPluginTileControls& controls = m_tiles[static_cast<size_t>(record.listIndex)];
        if (!controls.tile || !controls.tile->IsEnabledInTree() || !IsTileShown(controls.tile)) continue;
        if (!record.entry->IsKernelCompatible()) {
            controls.tile->pressedLook = false;
            continue;
        }
        controls.tile->pressedLook = true;
        SetTileSelected(controls, *record.entry, true);
    }
    Relayout();
}

void YMainWindow::SelectNoPlugins() {
    MakeAllTiles();
    for (YPluginRecord& record : m_catalog.GetRecords()) {
        YPluginTileControls& controls = m_tiles[static_cast<size_t>(record.listIndex)];
        if (!controls.tile || !controls.tile->IsEnabledInTree()) continue;
        if (!record.entry->IsKernelCompatible()) {
            controls.tile->pressedLook = false;
            continue;
        }
        controls.tile->pressedLook = true;
        SetTileSelected(controls, *record.entry, false);
    }
    Relayout();
}

void YMainWindow::SelectPluginsByBundle(const YString& key, bool select) {
    MakeAllTiles();
    for (YPluginRecord& record : m_catalog.GetRecords()) {
        YPluginTileControls& controls = m_tiles[static_cast<size_t>(record.listIndex)];
        if (!controls.tile || !controls.tile->IsEnabledInTree()) continue;
        if (record.bundles.FindNoCase(key) < 0 || !select) continue;
        const bool compatible = record.entry->IsKernelCompatible();
        // As with a click on the texts: a kernel that has caught up exactly lets the tile toggle.
        if (compatible) record.entry->SetSelectable(true);
        controls.tile->pressedLook = record.entry->IsSelectable();
        if (compatible && IsTileShown(controls.tile)) SetTileSelected(controls, *record.entry, true);
    }
    Relayout();
}

void YMainWindow::OnBundleClicked(YControl& sender) {
    SelectPluginsByBundle(YString::FromInteger(ReadIndex(sender)), true);
}
