#pragma once
// Where a user clicks on the main window (its own coordinates) to import contacts from the web account:
// the File menu's entry and the controls of the wizard's pages.

#include <QPoint>

namespace ZorivanLorix {

// Import Contacts, the third entry of the File menu.
inline const QPoint kImportContactsItem(75, 74);
// The source list: the web account's row, its e-mail and password fields, and Next.
inline const QPoint kWebAccountRow(470, 370);
inline const QPoint kEmailEdit(728, 370);
inline const QPoint kPasswordEdit(888, 370);
inline const QPoint kSourceListNext(896, 462);
// Next on the confirmation page; Done on the result page (the page that closes an operation, its button at
// the left).
inline const QPoint kConfirmationNext(896, 427);
inline const QPoint kResultDone(412, 663);

} // namespace ZorivanLorix
