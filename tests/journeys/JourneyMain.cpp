// The journeys' main: a core application object for the processes the journeys start and watch; the
// programs themselves show on the X server that xvfb-run gives this process (DISPLAY).
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "tests/harness/TestIsolation.h"

int main(int argc, char** argv) {
    // The programs a journey starts talk through segments of this run's own, and take no other program
    // named Lorix on the machine for a first copy of theirs (a journey's world sets a scope of its own).
    if (qEnvironmentVariableIsEmpty("LORIX_SEGMENT_SCOPE"))
        qputenv("LORIX_SEGMENT_SCOPE",
                QByteArray::fromStdString(ZorivanLorix::harness::freshSegmentScope("journey")));
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
