// The software drawer's rounded rectangles and circles: the entries of the drawing interface.
// They share the frame of the other shapes (shapes/ShapeDispatch.h): the rectangle is ordered in
// the caller's storage first, then the operation runs guarded under its context text and picks the
// routine of its mode once with WithModeOperator; the GDI choice of these four also needs the
// drawer's MayUseGDI(). Their routines come with the rounded-shape rasterizers; until then they
// draw nothing.

#include "core/YLockGuard.h"
#include "gui/softdraw/drawer/YDrawerToYBitmap.h"
#include "gui/softdraw/shapes/ShapeDispatch.h"

using namespace softdraw;

void YDrawerToYBitmap::RoundRectangle(YRect& rect, int32_t, const YColor&, int32_t) {
    OrderRectangle(rect);
    RunGuarded("YDrawerToYBitmap::RoundRectangle", [] {});
}

void YDrawerToYBitmap::FillRoundRectangle(YRect& rect, int32_t, const YColor&, int32_t) {
    OrderRectangle(rect);
    RunGuarded("YDrawerToYBitmap::FillRoundRectangle", [] {});
}

void YDrawerToYBitmap::Circle(YPoint, int32_t, const YColor&, int32_t) {
    RunGuarded("YDrawerToYBitmap::Circle", [] {});
}

void YDrawerToYBitmap::FillCircle(YPoint, int32_t, const YColor&, int32_t) {
    RunGuarded("YDrawerToYBitmap::FillCircle", [] {});
}
