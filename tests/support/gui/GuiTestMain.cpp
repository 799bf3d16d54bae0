// The main of every in-process GUI test: the application object the tested code expects, on the
// offscreen platform unless the run chose another.
#include <gtest/gtest.h>

#ifdef LORIX_TEST_WITH_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#elif defined(LORIX_TEST_WITH_PICTURES)
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include "tests/harness/TestIsolation.h"

#ifdef LORIX_TEST_WITH_WEB_ENGINE
#include "gui/core/ProgramEnvironment.h"
#endif

int main(int argc, char** argv) {
    // The back ends and programs this run starts talk through segments of its own: another run on the
    // machine (a second build's tests, a demo, a program an earlier run left) never answers in its place.
    if (qEnvironmentVariableIsEmpty("LORIX_SEGMENT_SCOPE"))
        qputenv("LORIX_SEGMENT_SCOPE",
                QByteArray::fromStdString(ZorivanLorix::harness::freshSegmentScope("test")));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef LORIX_TEST_WITH_WEB_ENGINE
    ZorivanLorix::prepareWebEngineEnvironment();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    TestApplication application(argc, argv);
#ifdef LORIX_TEST_WITH_WIDGETS
    Q_INIT_RESOURCE(lorix); // the pictures the widgets show
#endif
    return RUN_ALL_TESTS();
}
