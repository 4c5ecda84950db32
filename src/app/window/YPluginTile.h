#pragma once

#include "gui/control/layouts/YLayout.h"
#include "gui/controls/YPanel.h"
#include "gui/drawing/text/YText.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class YBitmap;
class YDrawer;
class YFormattedText;
class YPluginPicture;
class YStatic;

// A tile's caption when its texts need no markup: the shown name in the first large font, two
// spacers, then the second line's text (the postfix, or "FREE" in the free effects) in italic in
// its colour. A caption of other texts (to be escaped, or read as blanks) is made from its markup.
struct YTileCaptionRuns {
    bool plain = false;
    YString name;
    YString second;
    int32_t secondColor = 0;
};
YTileCaptionRuns TileCaptionRuns(const YString& shownName, const YString& postfix, const YString& category);
// The caption of plain runs, as its markup reads.
std::unique_ptr<YFormattedText> MakeTileCaption(const YTileCaptionRuns& runs);
// The extent the caption of plain runs lays out to without a width limit, with the drawer's fonts:
// one line, the runs' advances and the spacers side by side, as high as the highest of them.
YSize TileCaptionExtent(const YTileCaptionRuns& runs, YDrawer& drawer);

// What a tile's size follows: its picture, its caption, its state text and its selection.
struct YPluginTileLook {
    const YBitmap* picture = nullptr; // null: no picture
    // The caption once made; until then the runs it will be made of (plain runs only).
    const YSharedText* caption = nullptr;
    const YTileCaptionRuns* captionRuns = nullptr;
    bool installed = false;
    bool toggled = false;
};

// A plug-in's tile: a selectable panel that takes the left press itself (in switch mode it toggles,
// otherwise it hands its text on). Its picture, caption, state text and home button are built when
// the tile first comes into view (or is asked for them): a list of hundreds of plug-ins builds
// only what a frame shows. Until then the tile measures as it will with them, through the list's
// measuring tile, so the list has its final size and scroll range from the start.
class YPluginTile : public YHelpButtonPanel {
public:
    class Measure;
    YPluginTile(YControl* parent, const YString& name, Measure* measure, std::function<YPluginTileLook()> look,
                std::function<void()> buildContents);
    int32_t OnMessage(YControlMessage& message) override;
    void GetContentSize(int32_t& width, int32_t& height) override;
    void PaintContent(YDrawer& drawer) override;
    void OnStyleChanged() override {
        m_measuredStyle = nullptr;
        ++m_styleChanges;
    }
    // How often the style changed under the tile: sizes measured with it before are stale.
    uint32_t GetStyleChanges() const { return m_styleChanges; }
    bool HasContents() const { return !m_buildContents; }
    // Builds the contents when they are still to come, laid out in the tile's place unless the
    // caller's layout pass is about to do it.
    void EnsureContents(bool layOut = true);

private:
    Measure* m_measure;
    std::function<YPluginTileLook()> m_look;
    std::function<void()> m_buildContents; // empty once built
    // The last measure and what it was taken with.
    const void* m_measuredStyle = nullptr;
    uint32_t m_styleChanges = 0;
    YPluginTileLook m_measuredLook;
    int32_t m_measuredPictureWidth = 0;
    int32_t m_measuredPictureHeight = 0;
    YSize m_measured;
};

// The measuring tile of a list: a hidden tile with built contents, given each unbuilt tile's look
// in turn. The sizes it gives are those the tile itself has once its contents are built, since the
// same controls measure them. Tiles differ mostly in their caption's text, and the caption weighs
// in with its own size only, its width through maxima and sums that never shrink as it grows: a
// tile whose caption is as high as, and as wide as or between, captions of tiles measured to the
// same size (with the same picture size and state) has that size without a measure of its own.
class YPluginTile::Measure {
public:
    // tile: a hidden tile of the list whose contents are built; margins: its first layout, which
    // every tile has from the start; the three controls are its own.
    Measure(YPluginTile& tile, YLayout& margins, YPluginPicture& picture, YStatic& caption, YStatic& stateText);
    ~Measure();
    // The content size (inside the tile's margins) of a tile with the look.
    YSize ContentSize(const YPluginTileLook& look);

private:
    struct Known {
        int32_t captionWidth, captionHeight;
        YSize picture;
        bool hasPicture, installed, toggled;
        YSize content;
        bool SameKind(const Known& other) const {
            return captionHeight == other.captionHeight && picture == other.picture &&
                   hasPicture == other.hasPicture && installed == other.installed && toggled == other.toggled;
        }
    };
    const Known* FindKnown(const Known& wanted) const;
    // The measuring caption's minimal size with the look's caption; shown: the caption that the
    // measuring caption is to show for the look (made from the runs when there is none yet).
    YSize CaptionSize(const YPluginTileLook& look, YSharedText& shown);
    // The drawer the measuring caption measures with, as the caption makes it for its own measure.
    YDrawer& CaptionDrawer();
    YPluginTile& m_tile;
    YLayout& m_margins;
    YPluginPicture& m_picture;
    YStatic& m_caption;
    YStatic& m_stateText;
    // The sizes measured under the style they were measured with.
    const void* m_knownStyle = nullptr;
    std::vector<Known> m_known;
    // Captions of text runs and spacers side by side measure by the extent they lay out to:
    // each extent's caption size, measured once.
    struct CaptionByExtent {
        YSize extent;
        YSize size;
    };
    std::vector<CaptionByExtent> m_captions;
    // A drawer without a window painter only asks the style for fonts: it is kept while the
    // caption's style and state stay the same (one with a window painter is made for each use).
    std::unique_ptr<YDrawer> m_drawer;
    const void* m_drawerStyle = nullptr;
    uint8_t m_drawerState = 0;
};

// A category's grid of tiles. Its tiles may be made only when the grid first comes into the
// list's view (or the window needs them): until then it measures as it will with them, from the
// room each will need in its cell. Once the tiles have their places, those that lie in the view
// get their contents, before the tiles lay their own children out.
class YPluginTileGrid : public YGridLayout {
public:
    // The tiles still to be made, in their order.
    struct Waiting {
        size_t count = 0;
        std::function<YSize(size_t)> cell; // the room the tile at a place needs in its cell
        std::function<void()> make;        // adds them all to the grid
    };
    YPluginTileGrid(YControl* body, int32_t columns, const YControl& view) : YGridLayout(body, columns), m_view(view) {}
    void SetWaiting(Waiting waiting) { m_waiting = std::move(waiting); }
    bool HasWaiting() const { return m_waiting.count > 0; }
    // Makes the tiles still to be made; they are placed with the body's next layout.
    void MakeWaiting();
    void AddMinimalSize(YSize& need) override;
    void Arrange(YRect& area) override;

private:
    bool BodyInView() const;
    const YControl& m_view;
    Waiting m_waiting;
};

// The caption of a tile's state text: "Installed" or blank.
YSharedText PluginStateCaption(bool installed);
