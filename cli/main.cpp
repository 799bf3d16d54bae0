#include "cli/commands/BackendMain.h"

int main(int argc, char** argv) {
    return ZorivanLorix::backendMain(argc, argv);
}
