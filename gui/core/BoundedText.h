#pragma once
// Texts from outside (the account server's answers, the device's GET_INFO answer, the back end's lists,
// the values of an error message) as the window shows them. A label, a list row or an accessible name
// lays out its whole text however long, and the action log writes it: a content item's name of 4 M
// characters held the window 6 s at every visit of the list. So each text is cut where the program takes
// it in, to the cap of its kind, which lies some times above the longest real text of that kind: nothing
// real is cut, and a text that names something to the device or the server (a file, a backup, a version)
// stays whole. A cut text ends in "…". README's "Limits on the server texts the GUI shows" lists them.
//
// Two kinds are the exception. Notes (release and install notes) reach the window only through the two
// notes boxes, which show them whole up to their own, larger cap (boundedNotes). A value of an error
// message is kept as it came (a log or a report takes it whole) and shortened once, in its middle, where
// the window's sentence takes it (shortenedInTheMiddle): its end names the file.

#include <QString>

namespace ZorivanLorix {

enum class ShownText {
    // A content item's or package's name, an installed content's or map's name, the device's brand and
    // platform.
    Name,
    // The device's and a drive's name, the account server's names for the device type, a registration's
    // name (the user types at most 64 characters) and its device text.
    DeviceName,
    // A track's, POI file's (its device path) or backup's name: names the back end gets back, so the cap
    // lies far above the 255 characters a device's file system holds in a name.
    FileName,
    // A version or a display version (sent back to the server as they came).
    Version,
    // A date, a count.
    Value,
    // An item's or package's description: shown as a tooltip and in a short form.
    Description,
    // A value put into a message of the error catalogue: a device path, a name, a back-end text. Its
    // cap is the most the window shows of it, start and end together (shortenedInTheMiddle): it is never
    // cut at its end.
    Message,
};

// The cap of a kind, in UTF-16 units.
constexpr int shownTextCap(ShownText kind) {
    switch (kind) {
    case ShownText::Name:
    case ShownText::DeviceName:
        return 256;
    case ShownText::FileName:
        return 1024;
    case ShownText::Version:
        return 128;
    case ShownText::Value:
        return 64;
    case ShownText::Description:
        return 2048;
    case ShownText::Message:
        return 4096;
    }
    return 0;
}

// The most of a server's text that a label or a dialog shows whole (it lays all of it out at once).
constexpr int kShownTextCap = 8192;
// The most of a description that a tooltip shows: descriptions are a sentence or two, and a tooltip of
// this many characters already stands twenty lines high.
constexpr int kToolTipTextCap = shownTextCap(ShownText::Description);
// The most of a note that a notes box shows: far above real notes, and laid out in bounded time by the
// boxes' own layout (NotesLayout).
constexpr int kNotesTextCap = 65536;

// The first `count` UTF-16 units of the text, one less where the last would part a surrogate pair; the
// whole text when it is not longer. Every cut of a shown text ends here: the caps below, and the short
// forms of descriptions (shortForm).
QString leadingUnits(const QString& text, int count);
// A description's short form: its first `count` units (leadingUnits), always followed by " ...", however
// short the text (a download row's, the package page's).
QString shortForm(const QString& text, int count);
// The text cut to `cap`, ending in "…" when it was longer (never inside a surrogate pair).
QString cutToCap(const QString& text, int cap);
// The text cut to the cap of its kind.
QString boundedText(ShownText kind, const QString& text);
// The text cut to `cap` for a label, a dialog or a tooltip; nothing is inserted into it, so what the user
// copies is what came.
QString boundedForLayout(const QString& text, int cap = kShownTextCap);
// A value as a window's sentence shows it (an error window's): whole where its characters (grapheme
// clusters, as the user counts them) take at most `columns` columns, on at most `lines` lines in at most
// `units` UTF-16 units; else its start and its end, each within half of those, around one "…", so that a
// path keeps its drive and its file name and the sentence around it stays in sight. A character takes one
// column, a wide one (an ideograph, a Hangul syllable, a pictograph) two, as the window lays it out about
// twice as wide: a value takes about as many lines in any script. It is cut there only, however long the
// value: nothing is cut off its end before. A character is never cut: one too long for its half (a letter
// with thousands of marks) is left out whole.
QString shortenedInTheMiddle(const QString& text, int columns, int lines,
                             int units = shownTextCap(ShownText::Message));
// Notes as a notes box shows them: whole up to kNotesTextCap; a longer note is cut there and followed by
// a line of its own that says so.
QString boundedNotes(const QString& text);

} // namespace ZorivanLorix
