#include "gui/controllers/download/GroupSelectionStopFlag.h"

#include "gui/core/IUserInteractionManager.h"

namespace ZorivanLorix {

ProductGroupSelectionView::StopFlag groupSelectionStopFlag() {
    ProductGroupSelectionView::StopFlag flag;
    // The manager is looked up at each use: the page may outlive the one there was when it was made.
    flag.set = [](bool stopped) {
        if (IUserInteractionManager* manager = IUserInteractionManager::registered())
            manager->setGroupSelectionStopFlag(stopped ? 1 : 0);
    };
    flag.isSet = []() {
        IUserInteractionManager* manager = IUserInteractionManager::registered();
        return !manager || manager->getGroupSelectionStopFlag() != 0;
    };
    return flag;
}

} // namespace ZorivanLorix
