# The GUI: Qt 6, one static library per gui/ folder. A library links only the layers below it, and
# each test folder links only its own library and what is below, so a wrong include fails the build.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Xml Network Test LinguistTools)
# The account and shop pages (only the layers with widgets use it).
if(NOT LORIX_GUI_WITHOUT_WIDGETS)
    find_package(Qt6 6.4 REQUIRED COMPONENTS WebEngineWidgets)
endif()
# The desktop's secret store for the account and proxy passwords (qtkeychain-qt6-dev).
find_package(Qt6Keychain REQUIRED)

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
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_LINKS})
    target_compile_definitions(${target} PUBLIC QT_NO_KEYWORDS_FOR_TR QT_NO_CAST_FROM_BYTEARRAY)
endfunction()
