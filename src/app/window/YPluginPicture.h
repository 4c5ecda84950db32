#pragma once

#include "gui/controls/YStatic.h"
#include "gui/drawing/images/YPNGData.h"
#include "gui/drawing/images/YReducedCopy.h"
#include "gui/drawing/raster/YBitmap.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class YPluginPictureLoader;
namespace platform {
class OffProcessorThread;
class OpenFolder;
}

// The bitmap of a plug-in's picture: the size of its cached file, with its pixels decoded only when
// the picture is first painted. A start-up with hundreds of plug-ins then decodes only the pictures
// in view, while every tile is laid out at the size it will have. Until Realize succeeds the bitmap
// has a size but no pixels, and only its picture control may draw it.
class YPluginPictureBitmap : public YBitmap {
public:
    // Reads and checks the cached file and takes the size it declares; false when it is not a
    // well-formed PNG (the bitmap stays empty then).
    bool Prepare(const YString& path);
    // The same with the file's bytes already read and checked (empty data: not readable).
    bool Prepare(YPNGData data);
    // Lets the pixels come from the loader's slot when its thread has decoded them already.
    void DecodeAheadIn(std::shared_ptr<YPluginPictureLoader> loader, size_t slot);
    // The picture is in view: a paint that waits for the loader may decode it meanwhile.
    void MarkWanted();
    // Whether the pixels are still to be decoded.
    bool IsPending() const { return !m_data.IsEmpty(); }
    // Decodes the pixels when they are still to come; false when they do not decode (the bitmap is
    // empty afterwards).
    bool Realize();

private:
    YPNGData m_data;
    std::shared_ptr<YPluginPictureLoader> m_loader;
    size_t m_slot = 0;
};

// Reads the tiles' cached pictures on a thread of its own (off the window's processor, or below
// the window's priority when it has to share it) while the start-up loads its lists and the window
// builds its tiles, in the list's order, then decodes the first few of them, the ones at the top
// of the list that the first frame shows. Where a processor is free for it, a second thread reads
// the files from the list's end until the two meet (a third one beside it where one more is free),
// and then decodes beside the first; it leaves the first files to the first thread until that has
// chosen those it decodes ahead. The window takes each file's bytes when it builds the tile and
// decides as before what an unreadable file means; when the threads are behind, the window reads
// the files still to come itself, from the list's end (it only waits while the first thread reads
// its first pictures, those it decodes ahead, or a file a thread is reading).
// A picture's first paint takes pixels the thread has decoded and decodes itself any the thread
// has not begun. Each picture decoded ahead gets its copy reduced to the size it is shown at (its
// size over the divisor, at the window's usual scale), so that its first paint blends that copy
// instead of stretching the picture. The threads never delete, fetch or write a file.
class YPluginPictureLoader {
public:
    // The file of a slot's name (an empty path is not read); called by the thread that reads the
    // slot, so it must be safe on any thread.
    using FileOfName = std::function<YString(const YString& name)>;
    // names: each slot's name, whose file is made by fileOf when the slot is read; decodeAhead: how
    // many of the first readable pictures are decoded after the reading; sizeDivisor: the
    // pictures' size divisor (YBitmap::SetSizeDivisor), which gives the size they are shown at.
    YPluginPictureLoader(std::vector<YString> names, FileOfName fileOf, size_t decodeAhead, int32_t sizeDivisor);
    // The same with each slot's file as its name.
    YPluginPictureLoader(std::vector<YString> files, size_t decodeAhead, int32_t sizeDivisor);
    ~YPluginPictureLoader();
    YPluginPictureLoader(const YPluginPictureLoader&) = delete;
    YPluginPictureLoader& operator=(const YPluginPictureLoader&) = delete;

    size_t GetSlotCount() const { return m_slots.size(); }
    const YString& GetName(size_t slot) const { return m_names.at(slot); }
    // The slot's checked bytes (empty when the file was not a readable PNG), once read;
    // decodedAhead tells whether the thread decodes them too.
    YPNGData TakeData(size_t slot, bool& decodedAhead);
    // Hands the slot's decoded pixels to the bitmap, waiting while the thread decodes them; false
    // when the thread has none for it (never decoded, or they did not decode): it then leaves the
    // slot alone for good. While it waits, it decodes wanted slots the thread has not begun, the
    // last first, so that the two meet among the pictures in view. The first call also tells the
    // thread that the frame is laid out, so every picture it shows is wanted: the thread decodes no
    // other picture ahead from then on.
    bool TakeDecoded(size_t slot, YBitmap& bitmap);
    // The slot's picture is in view.
    void Want(size_t slot);

private:
    enum class State : uint8_t { kUnread, kRead, kDecoding, kDecoded, kDone };
    // A picture decoded ahead: its pixels and their copy at the size they are shown at.
    struct Decoded {
        YBitmap pixels;
        std::unique_ptr<YReducedCopy> reduced;
    };
    // Kept small: a list of hundreds is made while the window waits.
    struct Slot {
        YPNGData data;  // until the window takes it
        YPNGData ahead; // a copy of the bytes to decode ahead
        std::unique_ptr<Decoded> decoded;
        std::exception_ptr failure;
        bool decodedAhead = false;
        bool wanted = false;
        State state = State::kUnread;
    };
    // Decodes a slot that was set to decoding, outside the lock; the state it ends in.
    State Decode(Slot& slot) const;
    // The last wanted slot whose decoding ahead has not begun, or null (under the lock).
    Slot* FindWantedUnbegun();
    // The folder a reading thread last opened, by its host path.
    struct FolderInUse {
        std::string path;
        std::unique_ptr<platform::OpenFolder> open;
    };
    // Reads the file into the slot's data, through the folder when it is the file's (opening the
    // file's own folder into it otherwise); whether the file is a readable PNG.
    static bool LoadSlotFile(Slot& slot, const YString& file, FolderInUse& folder);
    // Reads the file of the slot's name; choose: whether a readable picture is decoded ahead.
    // Whether it is.
    bool ReadSlot(size_t index, FolderInUse& folder, bool choose);
    // The thread's reading: the slots from the first on, until it meets those the window reads;
    // the end of the slots it read.
    size_t Read();
    // The reading of the threads from the end (each claims its slot under the lock): the slots
    // from the last on, until they meet those read from the front; then each decodes ahead beside
    // the first thread.
    void ReadFromEnd();
    // The first slots, among which the first thread chooses as a rule (unless most of them are
    // unreadable): the second thread reads none of them before the choice is made.
    size_t ChoiceRoom() const { return 2 * m_decodeAhead; }
    // Decodes the chosen pictures among the slots [0, end), which the first thread has read.
    void DecodeAhead(size_t end);
    void SetState(Slot& slot, State state);

    static constexpr size_t kNoSlot = SIZE_MAX;
    // How many slots a window that waits for the reading waits for together.
    static constexpr size_t kTakenTogether = 32;

    std::vector<Slot> m_slots;
    std::vector<YString> m_names;
    FileOfName m_fileOf;
    // The slots nobody has begun to read: the first thread reads from the front, the others and a
    // window that would wait for them from the end (under the lock).
    size_t m_unclaimedBegin = 0;
    size_t m_unclaimedEnd;
    // The first thread has chosen the pictures it decodes ahead: a window that catches up with it
    // reads files itself from then on, and the second thread may read the first files (under the
    // lock).
    bool m_windowReads = false;
    // The folder the window's own reads last opened.
    FolderInUse m_windowFolder;
    // The slot whose reading the window waits for (under the lock).
    size_t m_awaitedRead = kNoSlot;
    size_t m_decodeAhead;
    int32_t m_sizeDivisor;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_stop = false;
    // A picture decoded ahead has been taken by its paint (under the lock).
    bool m_painting = false;
    // Last: they start as soon as they are made.
    std::unique_ptr<platform::OffProcessorThread> m_thread;
    std::unique_ptr<platform::OffProcessorThread> m_backThreads[2]; // either may be null
};

// A tile's picture control: a static text showing the plug-in's picture, whose pixels it decodes
// before it first paints them. A picture whose data turns out not to decode goes the way of every
// unreadable picture: its file is deleted, the control shows nothing, and the drop callback lets
// the window lay the tile out again without it. No message is shown.
class YPluginPicture : public YStatic {
public:
    // bitmap: the picture shown (may be empty); file: its cached file.
    YPluginPicture(YControl* parent, YPluginPictureBitmap& bitmap, const YString& file,
                   std::function<void()> dropped);
    void PaintContent(YDrawer& drawer) override;
    // Decodes the picture if it is still pending (as the first paint does).
    void Realize();

private:
    YPluginPictureBitmap& m_bitmap;
    YString m_file;
    std::function<void()> m_dropped;
};
