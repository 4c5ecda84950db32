#pragma once

// Where the checkout and the running suite's data folder lie. The build writes them into one
// generated source per test executable rather than onto every compile line, so that no object of a
// test depends on where the checkout lies and the compiler cache serves a clone at another place.
// The header comes with every test executable's precompiled headers.

namespace kwtest {

extern const char kSourceDir[];
extern const char kTestDataDir[];

} // namespace kwtest

#define KW_SOURCE_DIR ::kwtest::kSourceDir
#define KW_TEST_DATA_DIR ::kwtest::kTestDataDir
