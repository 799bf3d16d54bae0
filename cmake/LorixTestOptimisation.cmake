# The test programs' own code (the cases, their fixtures and doubles) compiles at -O1 in the optimised
# build types: the code under test comes from the libraries, which keep the build type's level (so the
# tests check what a user runs), while the GoogleTest expansions of the test files cost a quarter less
# to compile than at -O2. -O1 still runs GCC's flow analysis, so its warnings (and -Werror) still cover
# the test code.
set(LORIX_TEST_OPTIMISATION "-O1" CACHE STRING "Optimisation of the test programs' own code in optimised builds")

# lorix_test_optimisation(target): the target is test code.
function(lorix_test_optimisation target)
    if(LORIX_TEST_OPTIMISATION)
        target_compile_options(${target} PRIVATE
            $<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:${LORIX_TEST_OPTIMISATION}>)
    endif()
endfunction()
