# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a test of the build has no timeout (it could hang the run), or
# when the tests do not run with the build tree's home (they could write
# into the user's): this check runs as a test, so its own environment is
# theirs.
# Run as: cmake -DCTEST=... -DBUILD_DIR=... -DTEST_HOME=... -P this file.
foreach(variable HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_STATE_HOME)
    string(FIND "$ENV{${variable}}" "${TEST_HOME}" at)
    if(NOT at EQUAL 0)
        message(FATAL_ERROR "The tests run with ${variable}=$ENV{${variable}}, not in ${TEST_HOME}")
    endif()
endforeach()

execute_process(COMMAND "${CTEST}" --test-dir "${BUILD_DIR}" --show-only=json-v1
    OUTPUT_VARIABLE json RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "ctest --show-only failed: ${status}")
endif()
string(JSON count LENGTH "${json}" tests)
math(EXPR last "${count} - 1")
set(missing "")
foreach(index RANGE ${last})
    string(JSON test GET "${json}" tests ${index})
    string(JSON name GET "${test}" name)
    set(timeout 0)
    string(JSON properties ERROR_VARIABLE none GET "${test}" properties)
    if(NOT none)
        string(JSON property_count LENGTH "${properties}")
        math(EXPR last_property "${property_count} - 1")
        foreach(p RANGE ${last_property})
            string(JSON property GET "${properties}" ${p} name)
            if(property STREQUAL "TIMEOUT")
                string(JSON timeout GET "${properties}" ${p} value)
            endif()
        endforeach()
    endif()
    if(NOT timeout GREATER 0)
        string(APPEND missing "  ${name}\n")
    endif()
endforeach()
if(missing)
    message(FATAL_ERROR "Tests without a timeout (give them one through "
        "varevor_add_test_suite, varevor_discover_tests or varevor_test_properties "
        "in tests/CMakeLists.txt):\n${missing}")
endif()
message(STATUS "${count} tests, each with a timeout, run with the home ${TEST_HOME}")
