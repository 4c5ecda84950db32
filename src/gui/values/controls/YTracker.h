#pragma once

#include "gui/values/controls/YValueControl.h"

#include <cstdint>

// The horizontal slider: a click or drag puts the handle under the pointer, Ctrl + drag or a
// middle-button drag moves the value finely by vertical movement. With a max value it is the
// interval tracker: the right button moves the top limit, and Alt sends keys and fine drags to it.
class YTracker : public YValueControl {
public:
    static constexpr uint8_t kFineDrag = 0x01;
    static constexpr uint8_t kTracking = 0x02;

    YTracker(YControl* parent, const YString& name, YValue* value, bool ownsValue, YValue* maxValue,
             bool ownsMaxValue);

    int32_t OnMessage(YControlMessage& message) override;
    int32_t GetHitArea(YPoint point) override;
    void SaveHelpText(YXMLItem& item) override;

    // The fraction of the handle's track at x, and whether a point lies on the value text.
    double PositionFromX(int32_t x);
    bool IsOnValueText(YPoint point);

    YPoint anchor;
    uint8_t trackState = 0;
    double startPosition = 0;

private:
    // The limit that keys and fine drags move: the max value with Alt held, when there is one.
    bool Which(const YControlMessage& message) const;
};

// A value shown as text with two repeater buttons, for values with a limited set of steps.
class YSwitcher : public YValueControl {
public:
    YSwitcher(YControl* parent, const YString& name, YValue* value, bool ownsValue, bool withButtons);

    int32_t OnMessage(YControlMessage& message) override;
    int32_t GetHitArea(YPoint point) override;
    void SaveHelpText(YXMLItem& item) override;

    void OnRightButtonStep();
    void OnLeftButtonStep();
    YControl* GetRightButton() const { return m_right; }
    YControl* GetLeftButton() const { return m_left; }

private:
    void Step(int32_t count);

    YControl* m_right = nullptr;
    YControl* m_left = nullptr;
};

// The makers of the switcher's two buttons: the repeater button class installs one that repeats
// the click while held; without it they are plain buttons.
using YRepeaterButtonMaker = YControl* (*)(YControl* parent, const YString& name, const YSharedText& caption);
void SetRepeaterButtonMaker(YRepeaterButtonMaker maker);
YRepeaterButtonMaker GetRepeaterButtonMaker();
