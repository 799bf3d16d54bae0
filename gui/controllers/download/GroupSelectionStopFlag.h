#pragma once
// The product-group page's stop flag is the user-interaction manager's: the page's controllers, every
// reset of the work area and a login set it, and the page's size checks (GroupSizeChecks.h) read it at each
// tick.

#include "gui/views/features/download/ProductGroupSelectionView.h"

namespace ZorivanLorix {

// The manager's flag, for the page its controller makes or is given; with no manager registered the
// checks count as stopped.
ProductGroupSelectionView::StopFlag groupSelectionStopFlag();

} // namespace ZorivanLorix
