#pragma once
// What the decoder process writes on its standard error for one picture (its readers' warnings), as the
// log takes it: the first few lines, each cut to its first characters, and a count of the rest. A picture
// made to make its reader warn without end costs the log a few lines, and the program no more memory than
// they take.

#include <QByteArray>
#include <QStringList>
#include <QtGlobal>
#include <cstddef>

namespace ZorivanLorix {

class DecoderOutput {
public:
    static constexpr int kLoggedLines = 3;
    static constexpr int kLoggedLineBytes = 200;

    // A piece of what the process wrote, as it was read.
    void take(const char* data, std::size_t size);
    // The lines the process wrote for the picture.
    qint64 written() const;
    // The log's entries for the picture; empties the output for the next one.
    QStringList entries();

private:
    void endLine();

    QStringList m_lines;
    QByteArray m_line; // the line being written, up to its cut
    qint64 m_moreLines = 0;
    qint64 m_moreBytes = 0;
};

} // namespace ZorivanLorix
