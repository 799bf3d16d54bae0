#pragma once
// A date as the program shows it to the user: year, month and day joined by "-" (2012-05-07), the form in
// which the backups', the tracks' and the POI files' dates are listed.

#include <QString>

namespace ZorivanLorix {

// The day of an ISO 8601 date, or date and time ("2026-12-16T09:21:08", as the program's own records
// keep a moment), in that form. A text that reads as neither (a record written elsewhere) comes back as
// it is.
QString shownDate(const QString& text);

} // namespace ZorivanLorix
