# Registers a test executable's suites with ctest, one ctest test per GoogleTest suite, found when
# ctest runs (the executable lists its own tests, so a suite added or renamed needs no new configure).
# A test per suite rather than per test: each start of a sanitized executable costs about 0.08 s of
# the loader's and the sanitizers' set-up, which for 2,300 tests was half the CPU time of the whole
# run, while the suites still spread over every core. The tests of one suite share a process, as
# they do when the executable runs by hand.

# At configure time: the script that ctest includes to find the suites of target.
function(kw_add_suite_tests target)
  set(suites ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  file(GENERATE OUTPUT ${include} CONTENT
"include(\"${PROJECT_SOURCE_DIR}/cmake/KwSuiteTests.cmake\")
kw_list_suites(${target} \"$<TARGET_FILE:${target}>\" \"${suites}\" \"${CMAKE_CURRENT_BINARY_DIR}\")
include(\"${suites}\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()

# At ctest time: writes the add_test lines of the executable's suites into suites, again only when
# the executable is newer than the list. The limits leave room for a loaded machine: listing the
# tests of a sanitized executable takes seconds alone, a suite of window runs a few minutes; they only
# stop a suite that hangs.
# A suite's test is named after the suite and its executable ("Tour (app_window_tests)"): suites of
# one name live in more than one executable.
function(kw_list_suites target executable suites folder)
  if(EXISTS "${suites}" AND "${suites}" IS_NEWER_THAN "${executable}")
    return()
  endif()
  execute_process(COMMAND "${executable}" --gtest_list_tests WORKING_DIRECTORY "${folder}"
                  OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 600)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${executable} could not list its tests (${result}):\n${listing}")
  endif()
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(content "")
  foreach(line IN LISTS lines)
    # A suite's line starts in the first column and ends with its dot (typed suites add a comment).
    if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      set(suite "${CMAKE_MATCH_1}")
      set(name "${suite} (${target})")
      string(APPEND content "add_test([=[${name}]=] [==[${executable}]==] [=[--gtest_filter=${suite}.*]=])\n"
             "set_tests_properties([=[${name}]=] PROPERTIES WORKING_DIRECTORY [==[${folder}]==] TIMEOUT 1200)\n")
    endif()
  endforeach()
  file(WRITE "${suites}" "${content}")
endfunction()
