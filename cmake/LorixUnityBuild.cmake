# Unity builds: each library and test program compiles its sources in batches, one compiler call per
# batch. Most of a file's compile time goes to the Qt, Boost and GoogleTest headers it includes, and in
# a batch they are parsed once for several files; on a machine with few cores that is most of the
# build's time (and much of its system time: fewer processes, fewer headers read).
# A batch can hide a missing include (a file then compiles only after another one of its batch), so the
# option is off for a developer's build, which compiles each file alone; scripts/test turns it on.
# Files of one batch share their file-local names: helpers in anonymous namespaces get names of their
# own, and a file that cannot (or whose folder changes too often to keep names apart) is listed with
# lorix_unity_alone below.
option(LORIX_UNITY "Compile the sources of each target in batches (unity build)" OFF)
# Eight files a batch keeps both cores busy to the end of the larger targets while paying the common
# headers once for most files.
set(LORIX_UNITY_BATCH_SIZE 8 CACHE STRING "Files per batch of the unity build")
if(LORIX_UNITY)
    set(CMAKE_UNITY_BUILD ON)
    set(CMAKE_UNITY_BUILD_BATCH_SIZE ${LORIX_UNITY_BATCH_SIZE})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # GCC warns of a type that uses a file's anonymous namespace (a test fixture's case, a class's
        # state) only where the type stands in an included file, i.e. a header several files may see.
        # In a batch every source is an included file, compiled once all the same; the build of each
        # file alone keeps the warning for the headers it is meant for.
        add_compile_options(-Wno-subobject-linkage)
    endif()
endif()

# lorix_unity_alone(target file...): these files of the target compile on their own, outside any batch.
function(lorix_unity_alone target)
    set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
