# How ctest runs a GoogleTest program. The main build runs each case in a process of its own (what one
# case leaves behind cannot make another pass or fail), and then, since that hides what one test leaves
# for the next, the whole program once more in shuffled order. The order is fixed by LORIX_SHUFFLE_SEED
# (its seed is printed at the start) so that a run's verdict does not change from one run to the next;
# another seed tries another order. The sanitizer build runs each program whole,
# once: the main build has already run every case alone, and what the sanitizers add is the check of
# memory and undefined behaviour on the same code, which a whole run gives for every case; a process per
# case would cost each case the instrumented program's start again (several hundred of them).
# The whole run is split into LORIX_SANITIZED_SHARDS parts (GoogleTest's sharding: every case runs in
# exactly one part) so that a long program does not leave the other cores idle at the end.
set(LORIX_SHUFFLE_SEED 1 CACHE STRING "Seed of the shuffled whole runs of the test programs")
set(LORIX_SANITIZED_SHARDS 2 CACHE STRING "Parts each test program's whole run is split into in the sanitizer build")

# lorix_gtest_runs(target LABEL label [ENVIRONMENT var=value...])
# Each case's name begins with its program's ("test_gui_shell.SignalWiringTest.…"), as the whole run's
# does, so that `ctest -R shell` selects a program's cases and not only its whole run.
function(lorix_gtest_runs target)
    cmake_parse_arguments(ARG "" "LABEL" "ENVIRONMENT" ${ARGN})
    if(NOT LORIX_SANITIZE)
        if(ARG_ENVIRONMENT)
            gtest_discover_tests(${target} TEST_PREFIX ${target}. DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300
                LABELS ${ARG_LABEL} ENVIRONMENT "${ARG_ENVIRONMENT}")
        else()
            gtest_discover_tests(${target} TEST_PREFIX ${target}. DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300
                LABELS ${ARG_LABEL})
        endif()
        add_test(NAME ${target}.whole COMMAND ${target} --gtest_shuffle --gtest_random_seed=${LORIX_SHUFFLE_SEED})
        set_tests_properties(${target}.whole PROPERTIES LABELS "whole;${ARG_LABEL}" TIMEOUT 1800
            ENVIRONMENT "${ARG_ENVIRONMENT}")
        return()
    endif()
    math(EXPR last "${LORIX_SANITIZED_SHARDS} - 1")
    foreach(shard RANGE ${last})
        set(environment ${ARG_ENVIRONMENT} GTEST_TOTAL_SHARDS=${LORIX_SANITIZED_SHARDS} GTEST_SHARD_INDEX=${shard})
        add_test(NAME ${target}.part${shard} COMMAND ${target})
        set_tests_properties(${target}.part${shard} PROPERTIES LABELS "${ARG_LABEL}" TIMEOUT 1800
            ENVIRONMENT "${environment}")
    endforeach()
endfunction()

# lorix_long_tests_first(): the folder's journeys and whole-program runs (labels "journeys" and
# "whole") start before the short tests. The journeys run one at a time (their lock) and last minutes
# together; started last, as their numbers would have it, they would end the run on one core while the
# other waits. Started first, the short tests fill the other cores beside them.
function(lorix_long_tests_first)
    get_property(tests DIRECTORY PROPERTY TESTS)
    foreach(test IN LISTS tests)
        get_test_property(${test} LABELS labels)
        if("journeys" IN_LIST labels OR "whole" IN_LIST labels)
            set_tests_properties(${test} PROPERTIES COST 1000)
        endif()
    endforeach()
endfunction()
