# SPDX-License-Identifier: GPL-3.0-or-later
# zv_discover_qt_tests(TARGET SUITE TIMEOUT [FIXTURES_REQUIRED NAME...] [ENVIRONMENT VAR=VALUE...]
#                      [ENVIRONMENT_MODIFICATION VAR=OP:VALUE...] [LABELS LABEL...])
#
# Adds one CTest entry SUITE.FUNCTION for every test function of the Qt Test
# program TARGET, as gtest_discover_tests does for GoogleTest: when CTest
# reads the tests it runs `TARGET -functions` offscreen and adds what the
# program lists. Each entry runs that function alone, offscreen, in a process
# of its own. A program that cannot be listed yields a failing entry instead
# of no tests. FIXTURES_REQUIRED, ENVIRONMENT, ENVIRONMENT_MODIFICATION and
# LABELS are given to every entry.

set(ZV_QT_TEST_DISCOVERY_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/QtTestDiscoveryScript.cmake)

function(zv_discover_qt_tests target suite timeout)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "FIXTURES_REQUIRED;ENVIRONMENT;ENVIRONMENT_MODIFICATION;LABELS")
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_qt_tests.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"set(ZV_QT_TEST_PROGRAM [==[$<TARGET_FILE:${target}>]==])
set(ZV_QT_TEST_SUITE [==[${suite}]==])
set(ZV_QT_TEST_TIMEOUT [==[${timeout}]==])
set(ZV_QT_TEST_FIXTURES [==[${arg_FIXTURES_REQUIRED}]==])
set(ZV_QT_TEST_ENVIRONMENT [==[${arg_ENVIRONMENT}]==])
set(ZV_QT_TEST_ENVIRONMENT_MODIFICATION [==[${arg_ENVIRONMENT_MODIFICATION}]==])
set(ZV_QT_TEST_LABELS [==[${arg_LABELS}]==])
set(ZV_CMAKE_COMMAND [==[${CMAKE_COMMAND}]==])
include([==[${ZV_QT_TEST_DISCOVERY_SCRIPT}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
