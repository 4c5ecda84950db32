/*
 * Instantiates the window templates for Vec256 and gathers them with its pixel count in one
 * constant table.
 */
#include "gui/softdraw/round/ShapeWindowsBody.h"

namespace softdraw {
namespace avx2 {

const YShapeWindowSet kShapeWindows{Vec256::kPixels, WindowRectangleOf<Vec256>, WindowCircleOf<Vec256>,
                                     FittingCircleOf<Vec256>};

} // namespace avx2
} // namespace softdraw
