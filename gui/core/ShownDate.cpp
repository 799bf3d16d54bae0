/*
 * Tries the trimmed text as a date with time, then as a bare date; unreadable text returns with
 * its spaces intact.
 */
#include "gui/core/ShownDate.h"

#include <QDate>
#include <QDateTime>

namespace ZorivanLorix {

QString shownDate(const QString& text) {
    const QString trimmed = text.trimmed();
    const QDateTime moment = QDateTime::fromString(trimmed, Qt::ISODate);
    const QDate day = moment.isValid() ? moment.date() : QDate::fromString(trimmed, Qt::ISODate);
    return day.isValid() ? day.toString(QStringLiteral("yyyy-MM-dd")) : text;
}

} // namespace ZorivanLorix
