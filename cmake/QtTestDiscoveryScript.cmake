# SPDX-License-Identifier: GPL-3.0-or-later
# Run by CTest while it reads the tests (see QtTestDiscovery.cmake), with
# ZV_QT_TEST_PROGRAM, ZV_QT_TEST_SUITE, ZV_QT_TEST_TIMEOUT, ZV_QT_TEST_FIXTURES,
# ZV_QT_TEST_ENVIRONMENT, ZV_QT_TEST_ENVIRONMENT_MODIFICATION and
# ZV_CMAKE_COMMAND set.

set(_zv_environment "QT_QPA_PLATFORM=offscreen")
set(_zv_functions "")
set(_zv_failure "")
if(NOT EXISTS "${ZV_QT_TEST_PROGRAM}")
  set(_zv_failure "${ZV_QT_TEST_PROGRAM} is not built")
else()
  execute_process(
    COMMAND "${ZV_CMAKE_COMMAND}" -E env ${_zv_environment} "${ZV_QT_TEST_PROGRAM}" -functions
    OUTPUT_VARIABLE _zv_output
    ERROR_VARIABLE _zv_errors
    RESULT_VARIABLE _zv_result
    TIMEOUT 60)
  if(NOT _zv_result EQUAL 0)
    set(_zv_failure "${ZV_QT_TEST_PROGRAM} -functions failed (${_zv_result}): ${_zv_errors}")
  else()
    string(REPLACE "\n" ";" _zv_lines "${_zv_output}")
    foreach(_zv_line IN LISTS _zv_lines)
      if(_zv_line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)\\(\\)$")
        list(APPEND _zv_functions "${CMAKE_MATCH_1}")
      endif()
    endforeach()
    if(NOT _zv_functions)
      set(_zv_failure "${ZV_QT_TEST_PROGRAM} -functions listed no test function")
    endif()
  endif()
endif()

if(_zv_failure)
  # A failing entry, so that the missing tests are not mistaken for passing ones.
  add_test("${ZV_QT_TEST_SUITE}.DISCOVERY" "${ZV_CMAKE_COMMAND}" -E echo "${_zv_failure}")
  set_tests_properties("${ZV_QT_TEST_SUITE}.DISCOVERY" PROPERTIES FAIL_REGULAR_EXPRESSION ".")
  if(ZV_QT_TEST_LABELS)
    set_tests_properties("${ZV_QT_TEST_SUITE}.DISCOVERY" PROPERTIES LABELS "${ZV_QT_TEST_LABELS}")
  endif()
else()
  set(_zv_entry_environment ${_zv_environment} ${ZV_QT_TEST_ENVIRONMENT})
  foreach(_zv_function IN LISTS _zv_functions)
    add_test("${ZV_QT_TEST_SUITE}.${_zv_function}" "${ZV_QT_TEST_PROGRAM}" "${_zv_function}")
    set_tests_properties("${ZV_QT_TEST_SUITE}.${_zv_function}" PROPERTIES
      ENVIRONMENT "${_zv_entry_environment}" TIMEOUT "${ZV_QT_TEST_TIMEOUT}")
    if(ZV_QT_TEST_ENVIRONMENT_MODIFICATION)
      set_tests_properties("${ZV_QT_TEST_SUITE}.${_zv_function}" PROPERTIES
        ENVIRONMENT_MODIFICATION "${ZV_QT_TEST_ENVIRONMENT_MODIFICATION}")
    endif()
    if(ZV_QT_TEST_FIXTURES)
      set_tests_properties("${ZV_QT_TEST_SUITE}.${_zv_function}" PROPERTIES
        FIXTURES_REQUIRED "${ZV_QT_TEST_FIXTURES}")
    endif()
    if(ZV_QT_TEST_LABELS)
      set_tests_properties("${ZV_QT_TEST_SUITE}.${_zv_function}" PROPERTIES LABELS "${ZV_QT_TEST_LABELS}")
    endif()
  endforeach()
endif()
