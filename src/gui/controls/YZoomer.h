#pragma once

#include "gui/control/YBinding.h"
#include "gui/control/YControl.h"

#include <cstdint>
#include <memory>
#include <vector>

class YGUITypeRegistry;
class YScrollBar;

// Zooming into and moving along a range of real values: the zoomer holds the range, a visible
// window of it (position and page size) and a lock, shows the window on an integer scroll bar and
// offers zoom-in, zoom-out, zoom-to-all and lock buttons. Position, page size and lock may live in
// an owner's variables or be shared with a linked zoomer. An owner can take zooming over: the
// zoomer then only fires its zoom events and lets their handlers choose the page size.
class YZoomer : public YControl {
public:
    static constexpr int32_t kHorizontal = 1;
    // Button flags.
    static constexpr int32_t kZoomIn = 1;
    static constexpr int32_t kZoomOut = 2;
    static constexpr int32_t kZoomDefault = 4;
    static constexpr int32_t kZoomLock = 8;
    static constexpr int32_t kAllButtons = 15;
    // Option bit: zooming is delegated to the zoom events.
    static constexpr uint8_t kDelegateZooming = 1;
    // The values of the bar: one value is (maximum - minimum) / kBarLast of the range.
    static constexpr int32_t kBarLast = 1073741823;

    YZoomer(YControl* parent, const YString& name, int32_t orientation, double minimum, double maximum,
            int32_t buttonFlags, double minimumPageSize);
    // The description's form: the defaults and no children until the description is read.
    struct DescriptionTag {};
    YZoomer(DescriptionTag, YControl* parent);
    ~YZoomer() override;

    double GetMinimum() const { return m_minimum; }
    double GetMaximum() const { return m_maximum; }
    double GetMinimumPageSize() const { return m_minimumPageSize; }
    double GetPosition() const { return *m_position; }
    double GetPageSize() const { return *m_pageSize; }
    bool IsLocked() const { return *m_lock; }
    YScrollBar* GetScrollBar() const { return m_scrollBar; }
    YControl* GetButton(int32_t flag) const;
    // Fired instead of zooming while zooming is delegated, with the zoomer as sender.
    YControlCallbacks& GetZoomInEvent() { return m_zoomInEvent; }
    YControlCallbacks& GetZoomOutEvent() { return m_zoomOutEvent; }
    double zoomFactor = 0.8;
    uint8_t options = 0;

    void SetRange(double minimum, double maximum, double position, double pageSize, bool notify);
    void SetPosition(double position, bool notify);
    void SetPageSize(double pageSize, bool notify);
    // An outside bool is used directly, a given value is stored, an empty binding returns to the
    // zoomer's own flag.
    void SetLock(const YBinding<bool>& lock, bool notify);
    // Both zoomers show one window: this one uses the other's position, page size and lock.
    void LinkTo(YZoomer& other);
    void ZoomIn(bool notify, bool force);
    void ZoomOut(bool notify, bool force);
    void ZoomInAt(double x, bool notify, bool force);
    void ZoomOutAt(double x, bool notify, bool force);
    // |n| line steps of the bar: forward for n < 0, back for n > 0.
    void Scroll(int32_t n, bool notify);
    // Clamps the window into the range and shows it on the bar and the buttons.
    void UpdateScrollBar(bool notify);

    void LoadDescription(const YXMLItem& item) override;
    bool SaveWindowState(YXMLItem& item) override;
    void LoadWindowState(const YXMLItem& item) override;
    bool HasBuiltInHelp() const override { return true; }
    void SaveHelpText(YXMLItem& item) const;

private:
    void CreateParts(int32_t orientation, int32_t buttonFlags);
    YControl* AddButton(bool horizontal, const char* name, int32_t icon, void (YZoomer::*handler)(), bool lockButton);
    void OnZoomDefault();
    void OnZoomInClick() { ZoomIn(true, false); }
    void OnZoomOutClick() { ZoomOut(true, false); }
    void OnLockChanged();
    // The lock button's switch follows the lock in use.
    void BindLockButton();
    void OnScrollBarChange();
    bool Delegate(YControlCallbacks& event, bool notify);
    void ForgetLinksTo(const YZoomer& gone);
    void RememberLink(YZoomer& other);

    YScrollBar* m_scrollBar = nullptr;
    YControl* m_zoomInButton = nullptr;
    YControl* m_zoomOutButton = nullptr;
    YControl* m_zoomDefaultButton = nullptr;
    YControl* m_lockButton = nullptr;
    double m_minimum = 0;
    double m_maximum = 1;
    double m_minimumPageSize = 0.1;
    double m_ownPosition = 0;
    double m_ownPageSize = 1;
    bool m_ownLock = false;
    double* m_position = &m_ownPosition;
    double* m_pageSize = &m_ownPageSize;
    bool* m_lock = &m_ownLock;
    YControlCallbacks m_zoomInEvent;
    YControlCallbacks m_zoomOutEvent;
    // Zoomers linked with this one, with their liveness: whoever goes first unbinds the others.
    std::vector<std::pair<YZoomer*, std::weak_ptr<char>>> m_links;
};

// "zoomer": horizontal or vertical ("vertical"), 0..1 with page 1 and all four buttons.
void RegisterZoomer(YGUITypeRegistry& registry);
