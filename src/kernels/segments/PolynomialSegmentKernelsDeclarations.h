// The routines that every build of PolynomialSegmentKernels.h defines; that header includes this list inside
// each build's namespace, so the list has no include guard and includes nothing.

void FillLinearSegmentF(const double*, float*, double, double, int32_t);
// Start comes before step, and both are double, so swapping them still compiles and yields wrong
// positions.
void FillQuadraticSegmentF(const double*, float*, double, double, int32_t);
// The output comes before the input. The input is const, the output is not, and a map may be given
// the same array for both.
void MapQuadraticSegmentF(const double*, float*, const float*, int32_t);
void FillBezierSegmentF(const double*, float*, double, double, int32_t);
void MapBezierSegmentF(const double*, float*, const float*, int32_t);
void FillCubicSegmentF(const double*, float*, double, double, int32_t);
void MapCubicSegmentF(const double*, float*, const float*, int32_t);
void FillQuarticSegmentF(const double*, float*, double, double, int32_t);
void MapQuarticSegmentF(const double*, float*, const float*, int32_t);
void MapTwoPieceQuarticSegmentF(const double*, float*, const float*, int32_t);
// The D routines repeat the F list with double arrays. The definitions are written with a
// qualified name, so each needs a declaration with the same parameter types; changing one side
// alone stops the build.
void FillLinearSegmentD(const double*, double*, double, double, int32_t);
void FillQuadraticSegmentD(const double*, double*, double, double, int32_t);
void MapQuadraticSegmentD(const double*, double*, const double*, int32_t);
void FillBezierSegmentD(const double*, double*, double, double, int32_t);
void MapBezierSegmentD(const double*, double*, const double*, int32_t);
void FillCubicSegmentD(const double*, double*, double, double, int32_t);
void MapCubicSegmentD(const double*, double*, const double*, int32_t);
void FillQuarticSegmentD(const double*, double*, double, double, int32_t);
void MapQuarticSegmentD(const double*, double*, const double*, int32_t);
void MapTwoPieceQuarticSegmentD(const double*, double*, const double*, int32_t);
