// The kernels of the shape tables, one row each, in the order of their kernel pointers (positions 0 to
// 33): name, routine type, and which routine each processor level runs. The including header defines
// KW_SHAPE_KERNEL(name, Routine, builds) to declare, point to or list the kernels; this list has no
// include guard and includes nothing.
//
// builds: EachOwnBuild - levels 0 to 7 run the SSE2 build, level 8 the AVX2 build, level 9 the AVX-512 build.

// Shape table lookups, phase ramp and table oscillators.
KW_SHAPE_KERNEL(ShapeTableLinearLookup, ShapeLookupRoutine, EachOwnBuild)
KW_SHAPE_KERNEL(ShapeTableCubicLookup, ShapeLookupRoutine, EachOwnBuild)
KW_SHAPE_KERNEL(PhaseRamp, PhaseRampRoutine, EachOwnBuild)
KW_SHAPE_KERNEL(ShapeTableOscillatorLinear, ShapeOscillatorRoutine, EachOwnBuild)
KW_SHAPE_KERNEL(ShapeTableOscillatorCubic, ShapeOscillatorRoutine, EachOwnBuild)
// The shape renderers, shape modes 1 to 29 in this order.
KW_SHAPE_KERNEL(ShapeSkewPhase, ShapeRendererRoutine, EachOwnBuild)
KW_SHAPE_KERNEL(ShapePowerPhase, ShapeRendererRoutine, EachOwnBuild)
KW_SHAPE_KERNEL(ShapeSqueezePhase, ShapeRendererRoutine, EachOwnBuild)
KW_SHAPE_KERNEL(ShapeSyncPhase, ShapeRendererRoutine, EachOwnBuild)
KW_SHAPE_KERNEL(ShapeSyncFadeEdges, ShapeRendererRoutine, EachOwnBuild)
KW_SHAPE_KERNEL(ShapeSyncHann, ShapeRendererRoutine, EachOwnBuild)
KW_SHAPE_KERNEL(ShapeSineRing, ShapeRendererRoutine, EachOwnBuild)
KW_SHAPE_KERNEL(ShapeChirpPhase, ShapeRendererRoutine, EachOwnBuild)
KW_SHAPE_KERNEL(ShapeChirpFadeEdges, ShapeRendererRoutine, EachOwnBuild)
KW_SHAPE_KERNEL(ShapeChirpHann, ShapeRendererRoutine, EachOwnBuild)
KW_SHAPE_KERNEL(ShapeSCurvePhase, ShapeRendererRoutine, EachOwnBuild)
KW_SHAPE_KERNEL(ShapeOffsetPhase, ShapeRendererRoutine, EachOwnBuild)
KW_SHAPE_KERNEL(ShapeTwoCyclePhase, ShapeRendererRoutine, EachOwnBuild)
KW_SHAPE_KERNEL(ShapeSkewMirroredPhase, ShapeRendererRoutine, EachOwnBuild)
KW_SHAPE_KERNEL(ShapePowerMirroredPhase, ShapeRendererRoutine, EachOwnBuild)
KW_SHAPE_KERNEL(ShapeReversePhaseAbove, ShapeRendererRoutine, EachOwnBuild)
KW_SHAPE_KERNEL(ShapeMirrorBlend, ShapeRendererRoutine, EachOwnBuild)
KW_SHAPE_KERNEL(ShapeInvertAbovePhase, ShapeRendererRoutine, EachOwnBuild)
KW_SHAPE_KERNEL(ShapeFoldAboveLevel, ShapeRendererRoutine, EachOwnBuild)
KW_SHAPE_KERNEL(ShapeFloorAtLevel, ShapeRendererRoutine, EachOwnBuild)
KW_SHAPE_KERNEL(ShapeGateBelowLevel, ShapeRendererRoutine, EachOwnBuild)
KW_SHAPE_KERNEL(ShapeSignedPower, ShapeRendererRoutine, EachOwnBuild)
KW_SHAPE_KERNEL(ShapeStairsPhase, ShapeRendererRoutine, EachOwnBuild)
KW_SHAPE_KERNEL(ShapeShiftedProduct, ShapeRendererRoutine, EachOwnBuild)
KW_SHAPE_KERNEL(ShapeMirrorProductBlend, ShapeRendererRoutine, EachOwnBuild)
KW_SHAPE_KERNEL(ShapeSelfLookupBlend, ShapeRendererRoutine, EachOwnBuild)
KW_SHAPE_KERNEL(ShapeSelfLookupBlendTwice, ShapeRendererRoutine, EachOwnBuild)
KW_SHAPE_KERNEL(ShapeScaledSelfLookup, ShapeRendererRoutine, EachOwnBuild)
KW_SHAPE_KERNEL(ShapeScaledSelfLookupTwice, ShapeRendererRoutine, EachOwnBuild)
