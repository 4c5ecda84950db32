#pragma once

// A position or fraction held to 0..1; not-a-number reads as 0.
inline double Limit01(double value) { return value > 0 ? (value < 1 ? value : 1.0) : 0.0; }
