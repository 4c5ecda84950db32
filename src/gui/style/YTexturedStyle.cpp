/*
 * Turns a style's XML definition and images into records for the control types, and answers the
 * geometry questions of controls from them. Settings choose a style file, reading the definition
 * fills the records, and a table built from these by control type code then serves borders,
 * offsets and inversion. Resources must therefore be in place before the definition is read, and
 * the table is rebuilt after each reading. Windows at another scale get copies of the style, owned
 * by this one and dropped when it is read again without a forced factor. The makers at the end
 * supply the GUI module with a configured or a built-in style.
 */
#include "gui/style/YTexturedStyle.h"

#include "core/YException.h"
#include "core/YLockGuard.h"
#include "core/text/YPathText.h"
#include "core/text/YStringArray.h"
#include "gui/control/YCaptionButton.h"
#include "gui/control/YControl.h"
#include "gui/control/YStylePass.h"
#include "gui/style/StyleRecordReading.h"
#include "gui/style/YCaptionBar.h"
#include "gui/control/YWindowsModule.h"
#include "gui/style/YStyleFolder.h"
#include "gui/style/YStyleInstallation.h"
#include "gui/window/YWin32WindowSystem.h"
#include "gui/window/YWindows.h"
#include "resources/YResourceLibrary.h"
#include "system/files/YFile.h"
#include "system/streams/YFileStream.h"
#include "xml/YXMLItem.h"

#include <algorithm>
#include <cmath>

namespace {

const YString kDefaultStyleName("Charcoal");

using stylerecords::Int;

YString MakeStyleFileName(const YString& name, const char* extension) {
    YString file = name;
    file.Append(YString("."));
    file.Append(YString::FromCString(extension));
    return file;
}

// The back end knows the scale of the monitor or surface a window is on; without one, the global
// scale has to do for each window.
double WindowScale(YControl& window) {
    YWindows* windows = GetWindows();
    if (windows && windows->GetBackEnd()) return windows->GetBackEnd()->GetWindowScale(&window);
    return GetGlobalStyleScale();
}

void SetText(YXMLItem& item, const char* key, const char* value) {
    YVariant text;
    text.SetText(YString::FromCString(value));
    item.SetAttribute(YHashedString(key), text);
}

} // namespace

YTexturedStyle::YTexturedStyle() = default;

YTexturedStyle::~YTexturedStyle() = default;

void YTexturedStyle::GetClassInfo(YStyleClassInfo& info) {
    info.kind = 0;
    info.flag = 1;
    info.className = YString("YTexturedStyle");
    info.description = YString("Universal textured style using XML definition");
    info.notice = YString("Kestrawin");
}

// --- Definition ---

void YTexturedStyle::ReadDefinition(YModule* newOwner) {
    // A forced factor fixes the scale and leaves the scaled copies alone. Otherwise the global
    // scale is taken anew, and the copies, made from the earlier definition, are dropped;
    // GetScaledStyleFor makes new ones on demand.
    if (forcedDpiFactor > 0) {
        m_dpiFactor = forcedDpiFactor;
    } else {
        m_scaledCopies.clear();
        // A pass may hold one of the copies.
        YStylePass::Invalidate();
        m_dpiFactor = GetGlobalStyleScale();
    }
    YStyle::ReadDefinition(newOwner);
    ReadElements(GetResources().GetDefinition());
}

// Fills the element records from the definition. An element missing from it is added empty and so
// reads as its defaults, while elements with a substitute look are first searched for without
// adding. The records are reused on each reading, hence the Clear or Reset before most reads.
void YTexturedStyle::ReadElements(YXMLItem& root) {
    auto sub = [&root](const char* name) -> YXMLItem& { return root.GetOrAddSubItem(YString::FromCString(name)); };
    auto has = [&root](const char* name) { return root.FindSubItem(YString::FromCString(name)) != nullptr; };
    for (auto [record, name] : {std::pair{&window, "window"}, {&panel, "panel"}, {&control, "control"}}) {
        record->Clear();
        record->Read(sub(name), *this);
    }
    display.Clear();
    // A display without its own element looks like a control. The pointer is set back first, as an
    // earlier reading may have left it on the display record.
    displayLook = &control;
    if (has("display")) {
        display.Read(sub("display"), *this);
        displayLook = &display;
    }
    editor.Clear();
    editorLook = &control;
    if (has("editor")) {
        editor.Read(sub("editor"), *this);
        editorLook = &editor;
    }
    edit.Clear();
    edit.Read(sub("edit"), *this);
    valueStates.Clear();
    // Values and selectors share the states of the edit record unless the definition has their
    // own.
    valueLook = &edit.states;
    if (has("value")) {
        valueStates.Read(sub("value"), *this, 0);
        valueLook = &valueStates;
    }
    selectorStates.Clear();
    selectorLook = &edit.states;
    if (has("selector")) {
        selectorStates.Read(sub("selector"), *this, 0);
        selectorLook = &selectorStates;
    }
    menu.Clear();
    menu.Read(sub("menu"), *this);
    button.states.Clear();
    button.Read(sub("button"), *this);
    captionButton.states.Clear();
    captionButton.Read(sub("captionbutton"), *this);
    radioButton.Clear();
    radioButton.Read(sub("radiobutton"), *this);
    checkBox.Clear();
    checkBox.Read(sub("checkbox"), *this);

    tracker.Reset();
    tracker.Read(sub("tracker"), *this);
    vTracker.Reset();
    vTracker.vertical = true;
    YXMLItem* vertical = root.FindSubItem(YString("vtracker"));
    // An empty vtracker item counts as missing, since GetOrAddSubItem can leave such items behind.
    // The horizontal definition is then read and its images are turned.
    if (vertical && (vertical->GetAttributes().GetCount() > 0 || vertical->GetSubItems().GetCount() > 0)) {
        vTracker.Read(*vertical, *this);
    } else {
        vTracker.Read(sub("tracker"), *this);
        vTracker.track.TurnToVertical();
        vTracker.selector.TurnToVertical();
        vTracker.pointer.TurnToVertical();
    }
    progressBar.Reset();
    progressBar.Read(sub("progressbar"), *this);

    const char* knobPlaces[3] = {"knobincontrol", "knobindisplay", "knobineditor"};
    const char* rotatorPlaces[3] = {"rotatorincontrol", "rotatorindisplay", "rotatorineditor"};
    knob.Clear();
    knob.Read(sub("knob"), *this, false);
    // Index 0 is for knobs in a control, 1 in a display and 2 in an editor. A place gets its own
    // record when its item exists and is enabled; otherwise it points at the general knob. The
    // rotators below follow the same rule.
    for (int32_t i = 0; i < 3; ++i) {
        knobInLook[i] = &knob;
        YXMLItem* place = root.FindSubItem(YString::FromCString(knobPlaces[i]));
        if (place && Int(*place, "enabled", 0) != 0) {
            knobIn[i].Clear();
            knobIn[i].Read(*place, *this, false);
            knobInLook[i] = &knobIn[i];
        }
    }
    rotator.Clear();
    rotator.Read(sub("rotator"), *this, true);
    for (int32_t i = 0; i < 3; ++i) {
        rotatorInLook[i] = &rotator;
        YXMLItem* place = root.FindSubItem(YString::FromCString(rotatorPlaces[i]));
        if (place && Int(*place, "enabled", 0) != 0) {
            rotatorIn[i].Clear();
            rotatorIn[i].Read(*place, *this, true);
            rotatorInLook[i] = &rotatorIn[i];
        }
    }
    hScrollBar.Clear();
    hScrollBar.Read(sub("hscrollbar"), *this);
    vScrollBar.Clear();
    vScrollBar.Read(sub("vscrollbar"), *this);
    tabSet.Clear();
    tabSet.Read(sub("tabset"), *this);
    menuBar.Clear();
    menuBar.Read(sub("menubar"), *this);

    YXMLItem& icons = sub("controlcheckbox");
    const char* iconKeys[3] = {"iconon", "iconoff", "icongrayed"};
    // The reduced copies are keyed by the addresses of these masks, which do not change when new
    // icons are loaded into them, so old copies would still be found.
    m_checkIconCopies.clear();
    YAlphaMask* masks[3] = {&checkIcons.on, &checkIcons.off, &checkIcons.grayed};
    for (int32_t i = 0; i < 3; ++i) {
        // The three keys are required ones, so a definition has to carry them;
        // MakeMinimalResources writes them for that reason.
        const YString name = icons.GetRequiredAttribute(YHashedString(iconKeys[i])).ToText();
        LoadMask(*masks[i], name, true);
    }
    checkIcons.alpha = static_cast<uint8_t>(Int(icons, "alpha", 255));

    YXMLItem& list = sub("listcontrol");
    listSelector.Read(list.GetOrAddSubItem(YString("selector")), *this, 0);
    listSelectedItem.Read(list.GetOrAddSubItem(YString("selecteditem")), *this, 0);
    YXMLItem& menuItem = sub("menu");
    menuSelector.Read(menuItem.GetOrAddSubItem(YString("selector")), *this, 0);
    menuSelectedItem.Read(menuItem.GetOrAddSubItem(YString("selecteditem")), *this, 0);
    YXMLItem& tree = sub("treecontrol");
    treeInvertLineColor = static_cast<uint8_t>(Int(tree, "invertlinecolor", 0));
    treeParentCrossOffset = Int(tree, "parentcrossoffset", 3);
    YXMLItem& splitter = sub("splitter");
    splitterVImage.Read(splitter.GetOrAddSubItem(YString("vimage")), *this, 0);
    splitterHImage.Read(splitter.GetOrAddSubItem(YString("himage")), *this, 0);

    // Comes last, as the table copies borders out of the records and follows the look pointers set
    // above.
    BuildElementTable();
}

// Maps a control type code to the states whose borders and offsets represent it in the element
// table. Display, editor, value and selector go through their look pointers, so a substitute look
// also brings its borders. A code without a record gives null.
const YStyleElementStates* YTexturedStyle::RowStates(int32_t code) const {
    switch (code) {
    case 2: return &window.states;
    case 3: return &panel.states;
    case 4: return &control.states;
    case 5: return &displayLook->states;
    case 6: return &editorLook->states;
    case 8: return &button.states;
    case 9: return &captionButton.states;
    case 10: return &checkBox.states;
    case 11: return &tracker.RowStates();
    case 12: return &vTracker.RowStates();
    case 13: return &rotator.RowStates();
    case 14: return &knob.RowStates();
    case 15: return &hScrollBar.track;
    case 16: return &vScrollBar.track;
    case 17: return &edit.states;
    case 18:
    case 19: return valueLook;
    case 20: return selectorLook;
    case 21: return &progressBar.RowStates();
    case 22: return &tabSet.selectedItem;
    case 23: return &menu.states;
    case 24: return &menuBar.selectedItem;
    default: return nullptr;
    }
}

// Flattens the records into one row per control type, so that GetElementBorders and the other
// queries need a single lookup. A row also points back into its record and must be rebuilt
// whenever the definition is read.
void YTexturedStyle::BuildElementTable() {
    // Codes skipped below keep a default entry instead of one from an earlier reading.
    m_elementTable.fill(YStyleElementEntry{});
    for (int32_t code = 2; code < kElementCount; ++code) {
        const YStyleElementStates* states = RowStates(code);
        if (!states) continue;
        YStyleElementEntry& row = m_elementTable[static_cast<size_t>(code)];
        row = {states->borderX, states->borderY, states->contentOffsetX, states->contentOffsetY,
               states->invertClicked, states};
        const bool background = code <= 6 || code == 23;
        const auto& variants = states->Normal().variants;
        // A background without an image, or with one that is not oversampled, gets a wider border
        // on larger scales: if 8 pixels scale to 12, the border grows by 4. An oversampled image
        // skips this.
        if (background && (variants.empty() || variants.front()->placement.oversampling <= 1)) {
            const int32_t sx = ScaleX(8);
            const int32_t sy = ScaleY(8);
            if (sx > 8 || sy > 8) {
                row.borderX += sx - 8;
                row.borderY += sy - 8;
            }
        }
        if (code == 10) {
            // The border counts on both sides and the offset moves the content right, so together
            // they make room on the left alone. A mark 16 wide with a space of 5 gives 11: the
            // left side gains 11 + 11 = 22 pixels and the right 11 - 11 = 0.
            const int32_t e = (checkBox.on.Normal().drawing.width + checkBox.contentSpace + 1) / 2;
            row.borderX += e;
            row.contentOffsetX += e;
        }
        // The default layout borders of the window and the menu are left as they are.
        if (code != 2 && code != 23)
            defLayoutBorders[static_cast<size_t>(code)] = YPoint{states->defLayoutBorderX, states->defLayoutBorderY};
    }
}

// --- Files and settings ---

bool YTexturedStyle::IsPlainStyleName(const YString& name) {
    // Accepts just a name that CombinePaths can append as a single file in the style folder: no
    // separator, drive colon, null character or double dot. "Dark.2" passes; "Dark..2" and "a/b"
    // do not.
    if (name.IsEmpty() || name.CompareNoCase(YString(".")) == 0) return false;
    for (int32_t i = 0; i < name.GetLength(); ++i) {
        const char16_t c = name.GetAt(i);
        if (c == u'/' || c == u'\\' || c == u':' || c == 0) return false;
        if (c == u'.' && i + 1 < name.GetLength() && name.GetAt(i + 1) == u'.') return false;
    }
    return true;
}

// Reports failure by its result instead of throwing, so that ApplySettings can go on to the next
// candidate. A YException is passed over in silence; other standard exceptions are reported first.
bool YTexturedStyle::TryLoadStyleFile(const YString& folder, const YString& fileName) {
    const YString path = CombinePaths(folder, fileName);
    if (!YFile::Exists(path)) return false;
    try {
        YFileStream file(path, YFileStream::kRead);
        LoadResources(file);
        return true;
    } catch (const YException&) {
    } catch (const std::exception&) {
        ReportSystemException(YString("SYSTEM EXCEPTION! Load style"));
    }
    // A file that fails midway may have left a partly loaded library, which must not pass for a
    // loaded style.
    m_resources.reset();
    return false;
}

void YTexturedStyle::ApplySettings(YXMLItem& settings) {
    // A style that was handed a shared library has its look already and takes nothing from the
    // settings.
    if (m_resourcesShared) return;
    m_resources.reset();
    // The settings are kept because GetScaledStyleFor writes the resize factor into them and
    // applies them to the copies. The argument must be a different item, as this one is emptied
    // first.
    m_settings.Clear();
    m_settings.Assign(settings);
    YString folder;
    GetStyleFolder(folder);
    settings.GetAttributeText(m_styleName, YHashedString("Style"), YString());
    // The name comes from a settings file: anything but a plain file name is not ours to open.
    const bool loaded =
        IsPlainStyleName(m_styleName) && TryLoadStyleFile(folder, MakeStyleFileName(m_styleName, "ystyle"));
    // The order of choice is the named style, the default style, the first readable .ystyle file
    // and, if the folder has none of those, the first readable .yrf file.
    if (!loaded) {
        m_styleName = kDefaultStyleName;
        if (!TryLoadStyleFile(folder, MakeStyleFileName(kDefaultStyleName, "ystyle"))) {
            YStringArray files = ListFilesWithExtension(folder, YString("ystyle"));
            if (files.IsEmpty()) files = ListFilesWithExtension(folder, YString("yrf"));
            if (files.IsEmpty())
                throw YException(YString("No styles are available. Please reinstall the software."),
                                 YErrorCode::General);
            // A damaged file is passed over for the next one; when none can be read the style
            // keeps the minimal look, so the program still starts.
            bool any = false;
            for (const YString& file : files) {
                if (!TryLoadStyleFile(folder, ExtractFileName(file))) continue;
                // The name follows the file that was really loaded, and SaveSettings writes that
                // one.
                m_styleName = ExtractFileNameWithoutExtension(file);
                any = true;
                break;
            }
            if (!any) {
                WriteStyleLog(YString("No style file could be read; the minimal look is used."));
                m_resources = MakeMinimalResources();
            }
        }
    }
    // By here a style file has been loaded or the minimal library is in use; the one other way out
    // is the exception above.
    YStyle::ApplySettings(settings);
}

void YTexturedStyle::SaveSettings(YXMLItem& settings) {
    YStyle::SaveSettings(settings);
    YVariant name;
    name.SetText(m_styleName);
    settings.SetAttribute(YHashedString("Style"), name);
}

bool YTexturedStyle::SettingsMatch(YXMLItem& settings) {
    YString name;
    settings.GetAttributeText(name, YHashedString("Style"), YString());
    // After a fallback m_styleName differs from the name that was asked for, so the settings that
    // asked for it do not match and the style counts as changed.
    if (name.CompareNoCase(m_styleName) != 0) return false;
    return YStyle::SettingsMatch(settings);
}

void YTexturedStyle::LoadConfiguration(YXMLItem& item) { ApplySettings(item); }

void YTexturedStyle::SaveConfiguration(YXMLItem& item) { SaveSettings(item); }

bool YTexturedStyle::MatchesConfiguration(YXMLItem& item) {
    // Without resources nothing has been loaded yet, so no configuration can match.
    if (!HasResources()) return false;
    // The comparison runs on a copy, so the caller's item stays as it was even if reading adds
    // something to it.
    YXMLItem copy;
    copy.Assign(item);
    return SettingsMatch(copy);
}

void YTexturedStyle::Prepare(YModule* module) { ReadDefinition(module); }

// Builds a definition in memory, with no file involved: two main colours, the fonts, the required
// icon keys and plain fills. Both ApplySettings and MakeConfiguredStyle fall back on it, so it has
// to satisfy the required reads in ReadElements.
std::shared_ptr<YResourceLibrary> YTexturedStyle::MakeMinimalResources() {
    auto library = std::make_shared<YResourceLibrary>();
    YXMLItem& root = library->GetDefinition();
    SetText(root, "MainColor0", "3A3D42");
    SetText(root, "MainColor2", "E6E6E6");
    YXMLItem& fonts = root.GetOrAddSubItem(YString("fonts"));
    for (const char* name : {"normal", "bold", "italic", "small", "large1", "large2", "large3"}) {
        YXMLItem& font = fonts.GetOrAddSubItem(YString::FromCString(name));
        SetText(font, "height", "12");
        SetText(font.AppendSubItem(YString("face")), "name", "DejaVu Sans");
    }
    YXMLItem& icons = root.GetOrAddSubItem(YString("controlcheckbox"));
    for (const char* key : {"iconon", "iconoff", "icongrayed"}) SetText(icons, key, "");
    // Plain framed rectangles for the elements that controls paint most.
    const std::pair<const char*, const char*> fills[] = {{"window", "3A3D42"}, {"panel", "44484E"},
                                                         {"control", "2E3135"}, {"edit", "24272A"},
                                                         {"menu", "3A3D42"}};
    for (auto [element, color] : fills) {
        // Each GetOrAddSubItem call goes one level down, so the values land at
        // element/image/normal, for example window/image/normal.
        YXMLItem& normal =
            root.GetOrAddSubItem(YString::FromCString(element)).GetOrAddSubItem(YString("image")).GetOrAddSubItem(YString("normal"));
        SetText(normal, "color", color);
        SetText(normal, "rectanglecolor", "707479");
        SetText(normal, "cornertype", "Normal");
    }
    YXMLItem& buttonNormal =
        root.GetOrAddSubItem(YString("button")).GetOrAddSubItem(YString("image")).GetOrAddSubItem(YString("normal"));
    SetText(buttonNormal, "color", "55595F");
    SetText(buttonNormal, "rectanglecolor", "8A8E94");
    return library;
}

// --- DPI copies ---

YStyleBase* YTexturedStyle::GetScaledStyle(YControl& window) { return GetScaledStyleFor(WindowScale(window)); }

// Returns the style for a scale: this one, a copy made earlier or a new one. The caller does not
// own the result, and a copy lives until ReadDefinition next drops the list. When a copy cannot be
// made, this style is returned at its own scale.
YTexturedStyle* YTexturedStyle::GetScaledStyleFor(double c) {
    // Factors come out of floating-point arithmetic, so they are compared with a tolerance.
    if (std::fabs(c - m_dpiFactor) < 1e-10) return this;
    for (const auto& copy : m_scaledCopies)
        if (std::fabs(c - copy->m_dpiFactor) < 1e-10) return copy.get();
    if (!m_resources && !m_resourcesShared) return this;
    // The resize factor is passed through the item the copy will read: the library's definition
    // when it is shared, the settings otherwise. It is changed for the time of the reading and
    // then put back.
    YXMLItem& target = m_resourcesShared ? m_resources->GetDefinition() : m_settings;
    const double r = target.HasAttribute(YHashedString("Resize")) ? target.GetCachedAttribute().ToDouble() : 1.0;
    const double g = GetGlobalStyleScale();
    auto setResize = [&target](double value) {
        YVariant v;
        v.SetDouble(value);
        target.SetAttribute(YHashedString("Resize"), v);
    };
    try {
        auto copy = std::make_unique<YTexturedStyle>();
        // The copy is read at the global scale, so the resize factor has to carry the difference.
        // For a window at 2 with a global scale of 1.25 and no resize it is 2 * 1 / 1.25 = 1.6,
        // and 1.25 * 1.6 is 2 again.
        setResize(c * r / g);
        copy->owner = owner;
        copy->styleFolder = styleFolder;
        copy->userScale = userScale;
        if (m_resourcesShared)
            copy->SetResources(m_resources);
        else
            copy->ApplySettings(m_settings);
        copy->ReadDefinition(owner);
        // Must follow ReadDefinition, which sets the factor to the global scale; the search at the
        // top would not find the copy under that one.
        copy->m_dpiFactor = c;
        setResize(r);
        m_scaledCopies.push_back(std::move(copy));
        return m_scaledCopies.back().get();
    } catch (const YException&) {
        // The item is restored on this path too, or this style would later be read with the factor
        // meant for the copy.
        setResize(r);
        return this;
    }
}

// --- Geometry ---

const YStyleCaption* YTexturedStyle::GetCaptionRecord(int32_t code, int32_t kind) const {
    // Kinds 1 to 3 select the caption records 0 to 2; another kind means no caption. Control types
    // that have no caption of this sort also give null, and the callers take that as "no bar".
    if (kind < 1 || kind > 3) return nullptr;
    const YStyleBackgroundElement* element = nullptr;
    switch (code) {
    case 2: element = &window; break;
    case 3: element = &panel; break;
    case 4: element = &control; break;
    case 5: element = displayLook; break;
    case 6: element = editorLook; break;
    case 17: element = &edit; break;
    case 23: element = &menu; break;
    default: return nullptr;
    }
    return element ? &element->captions[static_cast<size_t>(kind - 1)] : nullptr;
}

int32_t YTexturedStyle::GetCaptionHeight(int32_t code, int32_t kind, bool withoutTopBorder) {
    const YStyleCaption* caption = GetCaptionRecord(code, kind);
    if (!caption) return 0;
    return caption->captionHeight + (withoutTopBorder ? 0 : caption->topBorder);
}

void YTexturedStyle::GetElementBorders(int32_t& x, int32_t& y, int32_t code, int32_t) {
    if (code < 0 || code >= kElementCount) {
        x = y = 0;
        return;
    }
    x = m_elementTable[static_cast<size_t>(code)].borderX;
    y = m_elementTable[static_cast<size_t>(code)].borderY;
}

bool YTexturedStyle::IsInverted(YControl& target, uint8_t state) {
    // Compares the two flags, so a control whose forced inversion equals its current one counts as
    // not inverted. Pressing turns the answer round for elements with invertClicked.
    bool v = target.invertedContent != target.forcedInversion;
    const int32_t code = target.GetControlType();
    if ((state & 8) && code >= 0 && code < kElementCount && m_elementTable[static_cast<size_t>(code)].invertClicked)
        v = !v;
    return v;
}

YRect YTexturedStyle::GetValueButtonContent(YControl& target) {
    const int32_t code = target.GetControlType();
    // A right edge left of the left edge is how an empty rectangle is told to the callers, which
    // test the edges.
    if (code != 11 && code != 12) return YRect{0, 0, -1, -1};
    const YStyleTracker& record = code == 11 ? tracker : vTracker;
    if (!record.enableValueButton) return YRect{0, 0, -1, -1};
    return GetTrackerValueButtonRect(target, code == 12);
}

// With a value button the content is exactly the client rectangle of GetWindowRects, including its
// offsets; without one the base rule applies.
YRect YTexturedStyle::GetContentRect(YControl& target) {
    const YRect valueButton = GetValueButtonContent(target);
    if (valueButton.right < valueButton.left || valueButton.bottom < valueButton.top)
        return YStyle::GetContentRect(target);
    YRect frame;
    YRect client;
    GetWindowRects(target, frame, client);
    return client;
}

// Picks a base rectangle by the control's kind, namely the value button, the area of a knob or the
// general frame, and then shifts it by the element's content offset. Frame and client move
// together, so their sizes stay the same.
void YTexturedStyle::GetWindowRects(YControl& target, YRect& frame, YRect& client) {
    const int32_t code = target.GetControlType();
    const YSize size = GetFrameSize(target);
    // A tracker showing its value button keeps its texts in the button; an empty button (a control
    // too small for it) falls back to the frame rule.
    const YRect valueButton = GetValueButtonContent(target);
    if (valueButton.right >= valueButton.left && valueButton.bottom >= valueButton.top) {
        frame = client = valueButton;
    } else if (code == 13 || code == 14) {
        const YStyleKnob& record = code == 13 ? rotator : knob;
        const int32_t s = ScaleY(record.GetFrameSize());
        const int32_t top = (size.height - s) / 2;
        // With a value button the content begins beside the knob square. For a control of 100 by
        // 60 with a square of 40 and borders of 2 and 3, top is 10 and extra 39, which gives 41,
        // 13 to 97, 46.
        const int32_t extra = record.enableValueButton ? s - 1 : 0;
        int32_t bx, by;
        GetElementBorders(bx, by, code, 0);
        bx = ScaleX(bx);
        by = ScaleY(by);
        frame = client = {extra + bx, top + by, size.width - bx - 1, top + s - 1 - by};
    } else {
        YStyle::GetWindowRects(target, frame, client);
    }
    int32_t dx = 0, dy = 0;
    if (code >= 0 && code < kElementCount) {
        dx = m_elementTable[static_cast<size_t>(code)].contentOffsetX;
        dy = m_elementTable[static_cast<size_t>(code)].contentOffsetY;
    }
    // A pressed button moves its content by the configured step on top of the fixed offset, so the
    // caption goes down with the button.
    if ((code == 8 || code == 9) && (target.GetPaintState() & 8)) {
        const YStyleButton& record = code == 8 ? button : captionButton;
        dx += record.contentMoveX;
        dy += record.contentMoveY;
    }
    for (YRect* r : {&frame, &client}) {
        r->left += dx, r->right += dx;
        r->top += dy, r->bottom += dy;
    }
}

void YTexturedStyle::GetMinimalSize(YSize& out, YControl& target, YSize content, int32_t variant) {
    const int32_t code = target.GetControlType();
    if (code == 13 || code == 14) {
        const YStyleKnob& record = code == 13 ? rotator : knob;
        int32_t bx, by;
        GetElementBorders(bx, by, code, 0);
        bx = ScaleX(bx);
        by = ScaleY(by);
        const int32_t s = ScaleY(record.GetFrameSize());
        // With a value button the text stands beside the knob and the widths add up; without one
        // it shares the knob's square and the larger counts. A square of 40, a text 50 wide and a
        // border of 2 give 94 or 54.
        out.width = record.enableValueButton ? s + content.width + 2 * bx : std::max(content.width + 2 * bx, s);
        out.height = std::max(content.height + 2 * by, s);
        return;
    }
    if (code == 15 || code == 16) {
        const YStyleScrollBar& record = code == 15 ? hScrollBar : vScrollBar;
        const YStyleDrawing& image = record.track.Normal().drawing;
        // Both directions use the largest of content, track image and bar size, so neither the
        // image nor the bar's thickness is cut.
        out.width = std::max({content.width, image.width, record.scrollBarSize});
        out.height = std::max({content.height, image.height, record.scrollBarSize});
        return;
    }
    YStyle::GetMinimalSize(out, target, content, variant);
    if (code == 21) {
        const YStyleDrawing& image = progressBar.track.Normal().drawing;
        out.width = std::max(out.width, image.width);
        out.height = std::max(out.height, image.height);
    }
}

// Raises the minimal size for the types whose images set a lower limit: rotators, knobs, scroll
// bars and progress bars. A size that is already larger is kept.
void YTexturedStyle::RaiseToElementImages(YControl& target, YSize content, YSize& minimal) {
    const int32_t code = target.GetControlType();
    if (code != 13 && code != 14 && code != 15 && code != 16 && code != 21) return;
    YSize need;
    GetMinimalSize(need, target, content, 0);
    minimal.width = std::max(minimal.width, need.width);
    minimal.height = std::max(minimal.height, need.height);
}

// --- Caption bar ---

void YTexturedStyle::PrepareControl(YControl& target) {
    YCaptionBar::Prepare(*this, target, GetCaptionRecord(target.GetControlType(), target.GetCaptionType()));
}

void YTexturedStyle::ReleaseControl(YControl& target) { YCaptionBar::Release(target); }

void YTexturedStyle::GetFrameExtra(YControl& target, int32_t& width, int32_t& height) {
    int32_t bx = 0, by = 0;
    GetElementBorders(bx, by, target.GetControlType(), 1);
    // Frames add nothing at the sides, except the check box's, whose border holds its mark: a check
    // box laid out at its minimal size keeps room for the mark beside its whole caption.
    width = target.GetControlType() == YControl::kCheckBox ? 2 * bx : 0;
    const YStyleCaption* caption = GetCaptionRecord(target.GetControlType(), target.GetCaptionType());
    if (!caption) {
        // Without a caption the border counts above and below.
        height = 2 * by;
        return;
    }
    // A caption takes the place of the upper border, so one border is left, and none when the
    // background runs under the caption. With a border of 4 and a caption of 20 the height is 24
    // or 20.
    height = caption->captionHeight + (caption->backgroundUnderCaption ? 0 : by);
    // Layouts ask this before they place the children: the bar follows the control's width here.
    // The panel is an overlay child, so the control's minimal size already keeps room for it; the
    // width stays 0, as the frame adds nothing at the sides.
    if (YCaptionBar* bar = YCaptionBar::Find(target)) bar->PlacePanel(target);
}

YPoint YTexturedStyle::GetContentOrigin(YControl& target, int32_t frameWidth, int32_t frameHeight) {
    const YStyleCaption* caption = GetCaptionRecord(target.GetControlType(), target.GetCaptionType());
    // The caption band lies above the content; what the frame adds below it is the element's border.
    if (caption) return {frameWidth / 2, caption->captionHeight};
    // Without a caption the frame is shared evenly by opposite sides, which matches the doubled
    // borders of GetFrameExtra.
    return {frameWidth / 2, frameHeight / 2};
}

YControl* YTexturedStyle::GetCaptionButtonControl(YControl&, YCaptionButton& record) {
    // The control is stored among the button record's entries under a tag. A record without that
    // entry, or with an object of another class, gives null.
    auto* holder = dynamic_cast<YCaptionButtonHolder*>(record.entries.FindObject(kCaptionButtonHolderTag));
    return holder ? holder->Get() : nullptr;
}

// --- Painting ---

// --- The settings window ---

namespace {
YStyleSettingsWindowMaker& SettingsWindowMaker() {
    // Being local to the function, the pointer is initialised before its first use, even if a
    // maker is registered while other static objects are still being set up.
    static YStyleSettingsWindowMaker maker = nullptr;
    return maker;
}
} // namespace

void SetStyleSettingsWindowMaker(YStyleSettingsWindowMaker maker) { SettingsWindowMaker() = maker; }
YStyleSettingsWindowMaker GetStyleSettingsWindowMaker() { return SettingsWindowMaker(); }

std::unique_ptr<YControl> YTexturedStyle::CreateSettingsWindow(YControl& owner) {
    YStyleSettingsWindowMaker maker = SettingsWindowMaker();
    // No maker has been registered, so there is no settings window; callers have to expect null.
    if (!maker) return nullptr;
    // The window keeps no option that would close it when it loses the focus: the control base
    // sets none for a window it makes, so the window stays while the user works elsewhere.
    return maker(owner, *this);
}

// --- The GUI module's makers ---

namespace {

// Makes the style the configuration asks for and leaves the caller owning it. A YException on the
// way is logged and leads to the minimal look instead of reaching the caller.
YStyleBase* MakeConfiguredStyle(YWindowsModule& module, YXMLItem& configuration) {
    // Has to come before the configuration is loaded, as ApplySettings throws when it finds no
    // style file in the folder.
    InstallShippedStylesOnFirstRun(&module);
    auto style = std::make_unique<YTexturedStyle>();
    style->SetOwnerModule(&module);
    try {
        style->LoadConfiguration(configuration);
        style->Prepare(&module);
    } catch (const YException& e) {
        YString line("The style could not be loaded (");
        line.Append(e.GetMessage());
        line.Append(YString("); the minimal look is used."));
        WriteStyleLog(line);
        // Starts again with a new object, since the failed one may hold half-read records. Shared
        // resources also keep it from looking for style files.
        style = std::make_unique<YTexturedStyle>();
        style->SetOwnerModule(&module);
        style->SetResources(YTexturedStyle::MakeMinimalResources());
        style->Prepare(&module);
    }
    return style.release();
}

// Makes a style from the library embedded in the program, or returns null when there is none. The
// style is returned without Prepare, so its records are still unread; the caller owns it.
YStyleBase* MakeBuiltInStyle(YWindowsModule& module, const YXMLItem* override) {
    YResourceLibrary& builtIn = GetBuiltInResources();
    if (!builtIn.HasResource(YString("ystyle"))) return nullptr;
    // The definition is loaded into a library of its own, so merging the override changes this
    // style and not the built-in resources.
    auto library = std::make_shared<YResourceLibrary>();
    library->Load(builtIn.GetResource(YString("ystyle")).GetStream());
    if (override) library->GetDefinition().Merge(*override);
    auto style = std::make_unique<YTexturedStyle>();
    style->SetOwnerModule(&module);
    style->SetResources(std::move(library));
    return style.release();
}

} // namespace

void InstallTexturedStyleMakers() {
    YWindowsModule::SetStyleMaker(&MakeConfiguredStyle);
    YWindowsModule::SetBuiltInStyleMaker(&MakeBuiltInStyle);
}
