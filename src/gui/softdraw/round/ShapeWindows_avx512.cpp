/*
 * Builds the Vec512 table of window routines; its namespace keeps it apart from the avx2 table of
 * the same name.
 */
#include "gui/softdraw/round/ShapeWindowsBody.h"

namespace softdraw {
namespace avx512 {

const YShapeWindowSet kShapeWindows{Vec512::kPixels, WindowRectangleOf<Vec512>, WindowCircleOf<Vec512>,
                                     FittingCircleOf<Vec512>};

} // namespace avx512
} // namespace softdraw
