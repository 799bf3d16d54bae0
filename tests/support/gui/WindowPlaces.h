#pragma once
// Where a user clicks on the main window, in the window's own coordinates at its fixed size (1020 x 720;
// the work area's top left corner lies at (296, 96)), one place per control. Every test that clicks
// takes its places from here. WindowPlacesTest checks in process that each place lies on the control it
// names, its page given the state the place needs (rows in its list, an error's set of buttons, a menu
// dropped down): a page that moves one fails there, not in a journey that clicks beside it. Only the
// download list's first row and the package page's first optional box are the journeys' alone to check
// (their rows are made by the download controller from a server's content list).

#include <QPoint>

namespace ZorivanLorix::places {

// The menu bar's titles; the File menu's entries (the recorded tracks, the POI manager, Import Contacts,
// Settings).
inline const QPoint fileMenu(19, 9);
inline const QPoint deviceMenu(275, 9);
inline const QPoint tracksItem(75, 30);
inline const QPoint poiItem(75, 52);
inline const QPoint importContactsItem(75, 74);
inline const QPoint settingsItem(75, 143);

// The side menu: "Update software", "Download Maps & Services", the backups and My system; the account
// button at the top of the connected-device panel below it.
inline const QPoint updateMenu(174, 163);
inline const QPoint downloadMenu(174, 185);
inline const QPoint backupMenu(173, 207);
inline const QPoint mySystemMenu(173, 230);
inline const QPoint accountButton(164, 336);

// The welcome page's panels: the downloads and the backups.
inline const QPoint welcomeDownloadPanel(565, 419);
inline const QPoint welcomeBackupPanel(910, 419);

// The exit questions: OK and Cancel of the plain one; OK, Cancel and "Don't ask me again!" of the one that
// ejects the connected device.
inline const QPoint exitOk(561, 414);
inline const QPoint exitCancel(751, 414);
inline const QPoint removeOk(560, 417);
inline const QPoint removeCancel(750, 417);
inline const QPoint removeDoNotAskAgain(541, 388);

// The error dialog: its only button where it offers nothing else (OK, or Quit of an error the program
// cannot go on from), else Cancel at the left and Retry at the right.
inline const QPoint errorOk(544, 621);
inline const QPoint errorQuit(544, 621);
inline const QPoint errorCancel(544, 621);
inline const QPoint errorRetry(682, 621);
// Retry of an error that offers Retry and OK (an expired download address, a file in use): Retry at the left.
inline const QPoint errorRetryBesideOk(544, 621);

// OK of a question in the work area (a delete's), and the button of a message page.
inline const QPoint questionOk(770, 346);
inline const QPoint messageOk(600, 342);

// The download list's first row's download button; the package page's first optional box and Next; Next
// of the selected download; Next of the device software's offer.
inline const QPoint firstRowDownload(850, 264);
inline const QPoint firstOptionalBox(364, 205);
inline const QPoint packagePageNext(911, 655);
inline const QPoint selectedDownloadNext(912, 655);
inline const QPoint updateOfferNext(896, 412);

// The backup overview's first row: "Create new backup" while the device has no backup, else the backup's
// bin, Restore and Update; Next on the page that names the new backup.
inline const QPoint createNewBackup(855, 172);
inline const QPoint deleteBackup(656, 172);
inline const QPoint restoreBackup(738, 172);
inline const QPoint updateBackup(869, 172);
inline const QPoint createBackupNext(891, 247);

// The tracks page: copy to the device, and the first row's delete and copy-to-PC buttons; the POI page:
// add a file, and the first row's delete button.
inline const QPoint copyTrackToDevice(861, 655);
inline const QPoint firstTrackDelete(755, 261);
inline const QPoint firstTrackToPc(857, 261);
// The tracks page's list: its top left and bottom right pixels.
inline const QPoint trackListTopLeft(347, 247);
inline const QPoint trackListBottomRight(971, 618);
inline const QPoint addPoiFile(896, 655);
inline const QPoint firstPoiDelete(920, 292);

// The contacts wizard: the source list's web account row, its e-mail and password fields and Next; Next
// on the confirmation.
inline const QPoint webAccountRow(470, 370);
inline const QPoint webAccountEmail(728, 370);
inline const QPoint webAccountPassword(888, 370);
inline const QPoint sourceListNext(896, 462);
inline const QPoint syncConfirmationNext(896, 427);

// The page that closes an operation: its left button (Done, or OK) and its right one (Next, the retry).
inline const QPoint resultLeftButton(412, 663);
inline const QPoint resultRightButton(913, 663);

// The drive choice page of device recognition: its second row's box and Next; the restore's drive page:
// its first row.
inline const QPoint restoreFirstDriveRow(596, 266);
inline const QPoint driveChoiceSecondRow(364, 265);
inline const QPoint driveChoiceNext(896, 457);
// The restore's message pages (its introduction and step 1) and their Next, lower than a wizard page's.
inline const QPoint messagePageNext(910, 662);
// The restore's wizard pages: the registration list's first row, the confirmation's box, and Next.
inline const QPoint firstRegistrationRow(596, 251);
inline const QPoint restoreConfirmationBox(360, 546);
inline const QPoint restoreNext(906, 627);

} // namespace ZorivanLorix::places
