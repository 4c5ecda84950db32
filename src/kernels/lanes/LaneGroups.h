#pragma once

// Runs a loop body over groups of lanes of falling widths, then element by element: the one loop shape
// of every vector body. Pure C++ in an anonymous namespace, so each build's unit compiles its own copy
// (see WideLanes.h).

#include <cstdint>

namespace {

template <class... Lanes> struct LaneList {};

// Runs body(L{}, i) on consecutive groups of every width in the order listed, as long as a whole group
// of that width remains, then tail(i) on each element left over. A count of 0 or less runs nothing.
template <class... Lanes, class Body, class Tail>
void RunInGroups(LaneList<Lanes...>, int32_t count, Body&& body, Tail&& tail) {
    int32_t i = 0;
    (
        [&] {
            for (; count - i >= Lanes::kLanes; i += Lanes::kLanes) body(Lanes{}, i);
        }(),
        ...);
    for (; i < count; ++i) tail(i);
}

} // namespace
