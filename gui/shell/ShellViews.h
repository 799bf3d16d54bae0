#pragma once
// The window parts and pages the shell builds at start and keeps: found in the main window's form by
// object name or made inside its placeholders and the work area. The Qt parents own them all.
//
// Who makes a page's views: the page's maker, beside the page, unless the window's stacking order needs
// the shell. A widget made later lies above its siblings made before it, so build() makes, in one order,
// the views that must lie above or below others: the parts of the main window's form (the about box, the
// language list and its consent notice, the integrity question, the exit questions, the wait view); the
// pages of the work area that the shared message, progress and wait pages made after them cover (the
// backup overview, its create page and questions; the download lists; the device software offer; the
// my-system questions; the settings page; the feedback form; the restore introduction; the web import's
// message page); and the views under or over the whole frame (the shop's web view and the plain
// background under the work area, the beta terms over it). The views the shell's own wiring reaches are
// made here too. The tracks, POI files, new-device and contacts pages make their own views when they are
// made.

#include <QString>

#include "gui/controllers/PageViews.h"

class QWidget;

namespace ZorivanLorix {

class LorixMainWindow;
class LorixSplash;

// The views the shell builds, with the building itself.
struct ShellViews : PageViews {
    // Builds them in the window, in the order the start-up shows its first splash picture after.
    void build(LorixMainWindow& window, LorixSplash* splash);
};

// The yes-or-no question page, a child of parent.
IQuestionView* makeQuestionView(QWidget* parent);

// A widget of the main window's form by object name (null when the form has none).
QWidget* findFormWidget(const LorixMainWindow& window, const QString& name);

// Shows the start-up picture of that step (1 to 5) on the splash, if there is one.
void showSplashStep(LorixSplash* splash, int step);

} // namespace ZorivanLorix
