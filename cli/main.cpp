// The program LorixCLI; all it does begins in BackendMain.h.

#include "cli/commands/BackendMain.h"

int main(int argc, char** argv) {
    return ZorivanLorix::backendMain(argc, argv);
}
