#pragma once
// A server's text (release and install notes, descriptions) as the GUI's text widgets lay it out. The
// layout of a text widget looks for a place to break a line from the start of each unbroken run again
// for every line it makes, so one long run costs time that grows with the square of its length (one
// megabyte without a blank held the window for 37 s); and the length of the whole text adds to every
// layout. Every place that shows such a text in a text widget or a tooltip shows it through this.

#include <QString>

namespace ZorivanLorix {

// The most of a server's notes that a text box shows, in UTF-16 units: release and install notes are a
// few kilobytes; what goes beyond is cut, and the cut text ends in "…".
constexpr int kShownTextCap = 8192;
// The most of a description that a tooltip shows: descriptions are a sentence or two, and a tooltip of
// this many characters already stands twenty lines high.
constexpr int kToolTipTextCap = 2048;
// The longest run without a place to break that is laid out: this many of the widest usual characters
// (about ten pixels) fill the narrowest notes box (614 pixels), so a longer run cannot show on one line
// anyway. A longer run gets an invisible break (a zero-width space) after this many characters, where
// it parts no character from the mark or joiner that belongs to it.
constexpr int kUnbrokenRunCap = 64;

// The text cut to `cap`, ending in "…" when it was longer (never inside a surrogate pair).
QString cutToCap(const QString& text, int cap);
// The text cut to `cap` and with every run longer than kUnbrokenRunCap broken; a text within both comes
// back as it is.
QString boundedForLayout(const QString& text, int cap = kShownTextCap);

} // namespace ZorivanLorix
