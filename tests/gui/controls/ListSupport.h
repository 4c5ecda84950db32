#pragma once

// Fixtures of the list and menu suites: a recorder of list events, a model that counts how often
// its rows are asked for, and a list box in a plain window (no frames, no style metrics).

#include "gui/control/YControl.h"
#include "gui/controls/YListBox.h"
#include "gui/drawing/raster/YBitmap.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"
#include "support/WindowSystemTick.h"
#include "system/events/YEvent.h"

#include <memory>
#include <string>
#include <vector>

// Counts the notifications and keeps the words of the control events it hears.
struct ListEventRecorder : YEventTarget {
    int32_t notifies = 0;
    std::vector<std::pair<intptr_t, intptr_t>> words;
    std::vector<void*> senders;
    void OnNotify(YNotifyEventArgs& args) {
        ++notifies;
        senders.push_back(args.sender);
    }
    void OnControl(YEventArgs& args) { words.emplace_back(args.data[0], args.data[1]); }
    ~ListEventRecorder() override { DisconnectAllEvents(); }
};

// The queued list and menu events reach their handlers at the window system's tick, as in the
// program; the fixtures start the tick as the GUI module does.
inline void RunTick() { kwtest::RunWindowSystemTick(); }

// Rows "row 0" .. "row n-1", counting every GetItem.
class CountingListModel : public YListModel {
public:
    explicit CountingListModel(int32_t count) {
        for (int32_t i = 0; i < count; ++i)
            m_rows.Add(new YTextListItem(YString::FromCString(("row " + std::to_string(i)).c_str())));
    }
    int32_t GetCount() const override { return m_rows.GetCount(); }
    YListItem* GetItem(int32_t index) const override {
        ++gets;
        return m_rows.GetItem(index);
    }
    int32_t MoveItem(int32_t from, int32_t to) override { return m_rows.MoveItem(from, to); }
    void RemoveLast() { m_rows.RemoveAt(m_rows.GetCount() - 1); }
    mutable int64_t gets = 0;

private:
    YPointerListModel m_rows;
};

// A list box of rows of 20 pixels filling a plain 200 x 100 window (5 rows a page).
struct ListInWindow {
    std::unique_ptr<YControl> window;
    YListBox* list = nullptr;
    CountingListModel* model = nullptr;

    explicit ListInWindow(int32_t rows, YSize size = {200, 100}) {
        window = std::make_unique<YControl>(YControl::WindowTag{}, nullptr, YString("w"));
        window->SetSize(size);
        list = new YListBox(window.get(), YString("list"));
        list->SetRect({0, 0, size.width - 1, size.height - 1});
        list->itemHeight = 20;
        model = new CountingListModel(rows);
        list->SetModel(model, true);
        list->RefreshFromModel();
    }
    // A message at a point of the list (the list stands at the window's origin).
    static YControlMessage Message(int32_t type, YPoint at, uint8_t input = 0, uint32_t key = 0) {
        YControlMessage message;
        message.type = type;
        message.position = {at.x, at.y};
        message.inputState = input;
        message.key = key;
        return message;
    }
    int32_t Send(int32_t type, YPoint at, uint8_t input = 0, uint32_t key = 0) {
        YControlMessage message = Message(type, at, input, key);
        message.control = list;
        return list->OnMessage(message);
    }
    int32_t Key(uint32_t key, uint8_t input = 0) { return Send(YControlMessage::kKeyDown, {0, 0}, input, key); }
    // Paints the list into a bitmap of its size; answers the rows asked for.
    int64_t Paint() {
        YBitmap target(list->GetSize().width, list->GetSize().height);
        YControlDrawerToYBitmap drawer(&target, list, list->GetPaintState(), nullptr, false, 0);
        const int64_t before = model->gets;
        list->PaintContent(drawer);
        return model->gets - before;
    }
};
