#pragma once
// The one place where a value from outside (a name, a version, a path, a date from a server, the device,
// the back end or a record) enters a text of the program's own: every placeholder that takes such a
// value is filled here. On the screen the value is set apart from the program's words (isolatedText), so
// that it cannot reorder them, and escaped where the text is shown as markup; in the log it stays as it
// was given, with nothing the screen needs added to it. The text is read once from its start: a value
// that holds a placeholder's name is shown as it stands, never filled in its turn.

#include <QList>
#include <QString>

namespace ZorivanLorix {

// A placeholder of a program text ("[FileName]", "%1") and the outside value it takes.
struct TextValue {
    QString placeholder;
    QString value;
};

enum class TextForm {
    Plain,  // a label or a page that shows plain text
    Markup, // a label or a page that reads markup: the value is escaped
    Log,    // the log: the value as given
};

// `text` with each placeholder filled with its value in the given form (an empty value empties its
// placeholder); a placeholder that no value is given for stays as it is written. Where two placeholders
// begin at the same place, the first listed wins.
QString filledText(const QString& text, const QList<TextValue>& values, TextForm form = TextForm::Plain,
                   Qt::CaseSensitivity placeholderCase = Qt::CaseSensitive);

} // namespace ZorivanLorix
