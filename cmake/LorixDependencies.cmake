# The system libraries the back end and the GUI build against.
find_package(Boost 1.74 REQUIRED COMPONENTS filesystem system thread)
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(TINYXML2 REQUIRED IMPORTED_TARGET tinyxml2)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
# The picture decoder's system-call filter.
pkg_check_modules(SECCOMP REQUIRED IMPORTED_TARGET libseccomp)
# The Unicode security mechanisms (restriction levels, confusable skeletons) that name a page's origin.
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
find_package(ZLIB REQUIRED)
find_package(CURL REQUIRED)
find_package(utf8cpp CONFIG QUIET)
if(NOT TARGET utf8cpp)
    add_library(utf8cpp INTERFACE)
    find_path(UTF8CPP_INCLUDE_DIR utf8.h PATH_SUFFIXES utf8cpp REQUIRED)
    target_include_directories(utf8cpp INTERFACE ${UTF8CPP_INCLUDE_DIR})
endif()
