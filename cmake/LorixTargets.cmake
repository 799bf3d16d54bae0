# Each library sees only its own folder and the folders of the libraries it links: its folder is
# published under an include root of its own (build/include/<target>/<folder as in the source tree>),
# so "cli/data/X.h" does not even resolve in a library below cli/data.
function(lorix_include_root target folder)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${folder})
    set(root ${CMAKE_BINARY_DIR}/include/${target})
    get_filename_component(parent ${root}/${relative} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${folder} ${root}/${relative} SYMBOLIC)
    set(lorix_include_root_dir ${root} PARENT_SCOPE)
endfunction()

# A subsystem is one folder, one static library: every .cpp in the folder belongs to it.
function(lorix_subsystem_library target folder)
    cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
    if(NOT sources)
        # A subsystem whose code has not arrived yet still links.
        set(sources ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
        # Written only when its text changes: configuring again (as both scripts do) rebuilds nothing.
        file(CONFIGURE OUTPUT ${sources} CONTENT "")
    endif()
    add_library(${target} STATIC ${sources})
    lorix_include_root(${target} ${folder})
    target_include_directories(${target} PUBLIC ${lorix_include_root_dir})
    target_link_libraries(${target} PUBLIC ${ARG_LINKS})
endfunction()

# One test program per test folder: every .cpp in it (and the SOURCES given, shared test support of
# another folder), linked with GoogleTest and the given libraries. Test code includes test support as
# "tests/..."; the code under test only as far as the linked libraries publish it.
function(lorix_test_folder target folder)
    cmake_parse_arguments(ARG "" "LABEL" "LINKS;SOURCES" ${ARGN})
    # The ctest label of the program's tests: its tier (backend unless named).
    if(NOT ARG_LABEL)
        set(ARG_LABEL backend)
    endif()
    file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${target} ${sources} ${ARG_SOURCES})
    lorix_precompile(${target} BACKEND GMOCK)
    lorix_test_optimisation(${target})
    lorix_include_root(lorix_tests ${PROJECT_SOURCE_DIR}/tests)
    target_include_directories(${target} PRIVATE ${lorix_include_root_dir})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${target} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock GTest::gtest_main)
    lorix_sanitizer_defaults(${target})
    target_compile_definitions(${target} PRIVATE
        LORIX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        LORIX_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
    # Tests that look for the GUI list their simulated machine's processes alone (realProcesses="false"),
    # so a real Lorix of another test never answers for it and no test needs to wait for another.
    lorix_gtest_runs(${target} LABEL ${ARG_LABEL})
endfunction()
