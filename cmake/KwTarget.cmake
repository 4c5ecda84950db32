# Compile settings shared by every target of the project's own code.

set(KW_SANITIZER_FLAGS "")
if(KW_SANITIZE AND KW_TSAN)
  message(FATAL_ERROR "ThreadSanitizer cannot share a build with the other sanitizers: set KW_SANITIZE=OFF with KW_TSAN=ON")
elseif(KW_SANITIZE)
  set(KW_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
elseif(KW_TSAN)
  set(KW_SANITIZER_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
endif()

function(kw_target_defaults target)
  # A function meant as an override whose signature drifted, or one that hides a base class's virtual
  # of the same name, leaves calls going to the base without a word: every override is marked, and
  # hiding a virtual is an error in the project's own code.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wsuggest-override -Woverloaded-virtual -ffp-contract=off)
  if(KW_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(KW_SANITIZE OR KW_TSAN)
    target_compile_options(${target} PRIVATE ${KW_SANITIZER_FLAGS})
    target_link_options(${target} PUBLIC ${KW_SANITIZER_FLAGS})
  endif()
endfunction()

# The .cpp files below the current folder, without those of a nested folder that has a CMakeLists.txt
# of its own: such a folder builds its own library (or suite) on top of this one.
function(kw_own_sources out)
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE nested CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(list ${nested})
    get_filename_component(folder ${list} DIRECTORY)
    list(FILTER all EXCLUDE REGEX "^${folder}/")
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# Compiles a target's sources eight at a time in source order (unity builds): a file's own code is
# small beside the headers it includes (the framework's classes, GoogleTest's macros, the standard
# library with sanitizers on), and each batch parses those headers and emits their inline code once.
# Every source joins a batch (a file compiled alone cost about four times as much), so file-local
# helpers of one target carry distinct names, and a helper two files need lives in a header they
# share. A clash shows as a redefinition in a unity_N_cxx.cxx file. Sources with compile options of
# their own (the kernels' instruction sets) stay out of the batches by CMake's own rule.
function(kw_unity_batches name)
  if(NOT KW_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 32)
  # A batch includes its sources as g++ includes headers, and it then reports each class with a
  # member of a type from an anonymous namespace (-Wsubobject-linkage): a danger across translation
  # units, none inside one.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# A subsystem library: every .cpp below its folder, headers reached as "subsystem/Header.h".
function(kw_add_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;LIBS" ${ARGN})
  kw_own_sources(sources)
  if(NOT sources)
    # A subsystem whose first sources have not arrived yet still has its place in the graph.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS} ${ARG_LIBS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} ${ARG_LIBS})
  kw_target_defaults(${name})
  kw_unity_batches(${name})
endfunction()

# Writes the source that holds a test executable's paths (pairs of a name and a value) and names it in
# out. Only this one file changes with the checkout's place.
function(kw_test_paths_source name out)
  set(content "// Written by the build: the paths of ${name}.\nnamespace kwtest {\n")
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs key value)
    string(APPEND content "extern const char ${key}[];\nconst char ${key}[] = \"${value}\";\n")
  endwhile()
  string(APPEND content "} // namespace kwtest\n")
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${name}_paths.cpp)
  file(GENERATE OUTPUT ${file} CONTENT "${content}")
  set(${out} ${file} PARENT_SCOPE)
endfunction()

# In the optimised builds the libraries and the program compile at the build type's level, and a test
# executable's own code at -O1: it only calls the code under test and checks what comes back, and at
# -O3 it took twice as long to compile as at -O1, most of an optimised tree with tests.
function(kw_test_optimisation target)
  target_compile_options(${target} PRIVATE "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-O1>")
endfunction()

# GoogleTest and the standard headers most tests use, precompiled once for all test executables:
# with sanitizers on, their parse is the larger part of a test file's compile time, and compiling them
# once per executable cost as much as a large suite. Every test executable compiles with the same
# flags, which a shared precompiled header needs (g++ refuses one built otherwise, and -Werror makes
# that an error). The checkout's paths come in by name (support/TestPaths.h), never as definitions.
function(kw_add_test_pch)
  set(anchor ${CMAKE_CURRENT_BINARY_DIR}/kw_test_pch.cpp)
  file(GENERATE OUTPUT ${anchor} CONTENT "// Written by the build: the anchor of the tests' precompiled headers.\n")
  add_library(kw_test_pch OBJECT ${anchor})
  target_link_libraries(kw_test_pch PRIVATE GTest::gtest)
  target_include_directories(kw_test_pch PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  kw_target_defaults(kw_test_pch)
  kw_test_optimisation(kw_test_pch)
  target_precompile_headers(kw_test_pch PRIVATE <gtest/gtest.h> <algorithm> <functional> <memory> <string>
                            <vector> <support/TestPaths.h>)
endfunction()

# A test executable per subsystem: every .cpp below the folder, each test registered with ctest.
# PATHS takes further pairs of a name and a path (generator expressions allowed) for the suite's own
# generated source: each becomes `const char kwtest::NAME[]`, which the suite declares where it uses it.
function(kw_add_tests name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;PATHS" ${ARGN})
  kw_own_sources(sources)
  if(NOT sources)
    return()
  endif()
  kw_test_paths_source(${name} paths kSourceDir "${PROJECT_SOURCE_DIR}"
                       kTestDataDir "${CMAKE_CURRENT_SOURCE_DIR}/data" ${ARG_PATHS})
  add_executable(${name} ${sources} ${paths})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  kw_target_defaults(${name})
  # ctest starts a suite's executable once per test, and a position-independent executable of this
  # size (sanitizer metadata for every global, vtables) has two million relative relocations for the
  # loader to apply at each start: about a third of a second, more than most tests take. Test
  # executables are linked at a fixed address instead. The program itself stays position independent,
  # and ThreadSanitizer wants it so.
  if(NOT KW_TSAN)
    target_link_options(${name} PRIVATE -no-pie)
  endif()
  # The precompiled headers shared by every test executable (kw_add_test_pch).
  target_precompile_headers(${name} REUSE_FROM kw_test_pch)
  # Test files go in batches too (see kw_unity_batches); their PCH above is shared by each batch.
  kw_unity_batches(${name})
  # g++ 12 at -O2 and above reports a false -Wrestrict overlap inside std::basic_string's inlined
  # concatenation (a literal plus a string), and at -O3 false -Wstringop-overflow and -Warray-bounds
  # reports of the memcpy inside char_traits.h where a short string is built or appended to; the tests
  # do both everywhere. The warnings are wrong there and -Werror would stop every optimised test build,
  # so they are switched off for test executables only (the last two only in the optimised builds,
  # the only ones that report them).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
     AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${name} PRIVATE -Wno-restrict
      "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-Wno-stringop-overflow;-Wno-array-bounds>")
  endif()
  kw_test_optimisation(${name})
  # The limits leave room for a loaded machine (ten times the normal load and more): listing the
  # tests of a sanitized executable takes seconds alone, the longest test about ten. They only
  # stop a test that hangs.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 600
                       PROPERTIES TIMEOUT 1200)
endfunction()

# A benchmark executable per subsystem, its entry point and summaries from kw_bench_support.
function(kw_add_bench name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  kw_own_sources(sources)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} kw_bench_support benchmark::benchmark)
  kw_target_defaults(${name})
endfunction()
