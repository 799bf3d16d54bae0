// The journeys' main: a core application object for the processes the journeys start and watch; the
// programs themselves show on the X server that xvfb-run gives this process (DISPLAY).
#include <gtest/gtest.h>

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
