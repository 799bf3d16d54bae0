# The GUI: Qt 6, one static library per gui/ folder. A library links only the layers below it, and
# each test folder links only its own library and what is below, so a wrong include fails the build.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Xml Network Test LinguistTools)
# The account and shop pages (only the layers with widgets use it).
if(NOT LORIX_GUI_WITHOUT_WIDGETS)
    find_package(Qt6 6.4 REQUIRED COMPONENTS WebEngineWidgets)
endif()
# The desktop's secret store for the account and proxy passwords (qtkeychain-qt6-dev).
find_package(Qt6Keychain REQUIRED)

# lorix_moc_follows_files(target): moc and uic run again over the target when one of its files comes or
# goes, at the next build. In a Ninja build the autogen step runs again only when a file its last run
# read has changed; a file the glob has just found is none of those (nor does a unity batch change when
# the new file starts a batch of its own), so a new Q_OBJECT class never reached moc ("undefined
# reference to vtable") nor a new form uic, however often CMake configured again. The target's list of
# files, written as a header that autogen reads (and rewritten only when the list changes), is one.
function(lorix_moc_follows_files target)
    get_target_property(files ${target} SOURCES)
    list(JOIN files "\n// " listed)
    set(header ${CMAKE_CURRENT_BINARY_DIR}/${target}_files.h)
    file(CONFIGURE OUTPUT ${header} CONTENT "// The files of ${target} (moc and uic run again when they change):\n// ${listed}\n"
         @ONLY)
    target_sources(${target} PRIVATE ${header})
endfunction()

# lorix_gui_library(target folder [RECURSE] [EXCEPT sub-folder...] LINKS ...): every .cpp/.h of the
# folder (and of its sub-folders with RECURSE, but those that are libraries of their own), moc run over
# them.
function(lorix_gui_library target folder)
    cmake_parse_arguments(ARG "RECURSE" "" "LINKS;EXCEPT" ${ARGN})
    if(ARG_RECURSE)
        file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h ${folder}/*.ui ${folder}/*.qrc)
    else()
        file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h ${folder}/*.ui ${folder}/*.qrc)
    endif()
    foreach(own IN LISTS ARG_EXCEPT)
        file(GLOB_RECURSE own_sources ${folder}/${own}/*)
        if(own_sources)
            list(REMOVE_ITEM sources ${own_sources})
        endif()
    endforeach()
    list(FILTER sources INCLUDE REGEX "\\.cpp$|\\.h$|\\.ui$|\\.qrc$")
    set(has_cpp FALSE)
    foreach(s IN LISTS sources)
        if(s MATCHES "\\.cpp$")
            set(has_cpp TRUE)
        endif()
    endforeach()
    if(NOT has_cpp)
        # A layer whose code has not arrived yet still links.
        set(empty ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
        # Written only when its text changes: configuring again (as both scripts do) rebuilds nothing.
        file(CONFIGURE OUTPUT ${empty} CONTENT "// This layer has no code of its own yet.\n")
        list(APPEND sources ${empty})
    endif()
    add_library(${target} STATIC ${sources})
    set_target_properties(${target} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
    lorix_moc_follows_files(${target})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_LINKS})
    target_compile_definitions(${target} PUBLIC QT_NO_KEYWORDS_FOR_TR QT_NO_CAST_FROM_BYTEARRAY)
endfunction()
