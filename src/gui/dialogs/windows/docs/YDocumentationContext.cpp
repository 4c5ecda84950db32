/*
 * Keeps the sorted titles of one documentation run, passes page text to the stream and paints a
 * window into a bitmap in software.
 */
#include "gui/dialogs/windows/docs/YDocumentationContext.h"

#include "core/streams/YStream.h"
#include "gui/control/YControl.h"
#include "gui/control/YStyleBase.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"

#include <algorithm>

bool YDocumentationContext::CheckAndAddTitle(const YString& title) {
    const auto less = [](const YString& a, const YString& b) { return a.CompareNoCase(b) < 0; };
    // The list stays sorted without regard to case, so one search finds both a duplicate and the
    // insertion place.
    const auto at = std::lower_bound(m_titles.begin(), m_titles.end(), title, less);
    if (at != m_titles.end() && at->CompareNoCase(title) == 0) return true;
    m_titles.insert(at, title);
    return false;
}

void YDocumentationContext::Write(const YString& text) { page.WriteText(text); }

void YDocumentationContext::WriteLine(const YString& text) { page.WriteLine(text, false); }

void PaintWindowPicture(YControl& window, YBitmap& picture) {
    window.LayoutWindow();
    const YSize size = window.GetSize();
    // Sized before the early return, so a window without area leaves an empty bitmap, not an older
    // picture.
    picture.SetSize(std::max(size.width, 0), std::max(size.height, 0));
    if (size.width <= 0 || size.height <= 0) return;
    YControlDrawerToYBitmap drawer(&picture, &window, window.GetPaintState(),
                                   dynamic_cast<YDrawerStyle*>(&window.GetStyle()), false, 0);
    window.SetFullRepaint();
    YControl::PerformPaintDispatch(&window, drawer);
}
