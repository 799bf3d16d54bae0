# Precompiled headers for the test programs: nearly every test file parses GoogleTest, GoogleMock, QtTest
# and the Qt headers again, and most of its compile time goes there (a GUI test file with widgets spent
# 18 of its 26 processor seconds in them). Each program precompiles its own set once (the programs'
# definitions differ, so one cannot take another's). The libraries have none: their files are lighter,
# and loading a precompiled set cost them as much as it saved. LORIX_PCH=OFF builds without them, e.g.
# to check that every test file includes what it uses.
option(LORIX_PCH "Precompile the common Qt, Boost, standard and GoogleTest headers" ON)

set(lorix_pch_standard <algorithm> <functional> <map> <memory> <string> <vector>)
set(lorix_pch_backend ${lorix_pch_standard} <cstdint> <filesystem> <tinyxml2.h>)
set(lorix_pch_qt_core ${lorix_pch_standard} <QByteArray> <QCoreApplication> <QDir> <QDomDocument> <QDomElement>
    <QFile> <QFileInfo> <QList> <QMap> <QObject> <QPointer> <QString> <QStringList> <QTimer> <QUrl> <QVariant>
    <QVector> <boost/shared_ptr.hpp>)
set(lorix_pch_qt_widgets ${lorix_pch_qt_core} <QAbstractButton> <QAction> <QApplication> <QCheckBox> <QComboBox>
    <QEvent> <QLabel> <QLineEdit> <QListWidget> <QPixmap> <QPushButton> <QTextEdit> <QWidget>)
set(lorix_pch_gtest <gtest/gtest.h>)
set(lorix_pch_gmock <gtest/gtest.h> <gmock/gmock.h>)

# lorix_precompile(target KIND...): KIND is any of BACKEND, QT_CORE, QT_WIDGETS, GTEST, GMOCK, QT_TEST.
function(lorix_precompile target)
    if(NOT LORIX_PCH)
        return()
    endif()
    set(headers)
    foreach(kind IN LISTS ARGN)
        if(kind STREQUAL "BACKEND")
            list(APPEND headers ${lorix_pch_backend})
        elseif(kind STREQUAL "QT_CORE")
            list(APPEND headers ${lorix_pch_qt_core})
        elseif(kind STREQUAL "QT_WIDGETS")
            list(APPEND headers ${lorix_pch_qt_widgets})
        elseif(kind STREQUAL "GTEST")
            list(APPEND headers ${lorix_pch_gtest})
        elseif(kind STREQUAL "GMOCK")
            list(APPEND headers ${lorix_pch_gmock})
        elseif(kind STREQUAL "QT_TEST")
            list(APPEND headers <QSignalSpy> <QTest>)
        else()
            message(FATAL_ERROR "lorix_precompile: unknown set ${kind}")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES headers)
    target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
