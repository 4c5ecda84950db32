#pragma once

// ln(10) / 20: a level in decibels times this is the natural logarithm of its amplitude ratio, so
// the value texts and the expressions turn decibels into gains alike.
inline constexpr double kNepersPerDecibel = 0.11512925464970228;
