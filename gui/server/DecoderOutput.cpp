/*
 * Collects the decoder's error text piece by piece, keeps a bounded part of it and counts what is
 * left out. A line may span several pieces, so its beginning waits in m_line until the newline
 * comes.
 */
#include "gui/server/DecoderOutput.h"

#include <QString>
#include <utility>

namespace ZorivanLorix {

// A first line of 250 bytes keeps 200 and adds 50 to m_moreBytes. Newlines themselves are not
// counted.
void DecoderOutput::take(const char* data, std::size_t size) {
    for (std::size_t at = 0; at < size; ++at) {
        if (data[at] == '\n')
            endLine();
        else if (m_lines.size() < kLoggedLines && m_line.size() < kLoggedLineBytes)
            m_line += data[at];
        else
            ++m_moreBytes;
    }
}

void DecoderOutput::endLine() {
    if (m_lines.size() < kLoggedLines)
        m_lines << QString::fromUtf8(std::exchange(m_line, QByteArray()));
    else
        ++m_moreLines;
}

qint64 DecoderOutput::written() const {
    return m_lines.size() + m_moreLines + (m_line.isEmpty() ? 0 : 1);
}

QStringList DecoderOutput::entries() {
    // A last line without a newline would otherwise be missing from the entries.
    if (!m_line.isEmpty())
        endLine();
    QStringList said;
    for (const QString& text : std::as_const(m_lines))
        said << QStringLiteral("Picture decoder: ") + text;
    if (m_moreLines > 0 || m_moreBytes > 0)
        said << QStringLiteral("Picture decoder: %1 more lines (%2 bytes) not logged")
                    .arg(m_moreLines)
                    .arg(m_moreBytes);
    m_lines.clear();
    m_line.clear();
    m_moreLines = 0;
    m_moreBytes = 0;
    return said;
}

} // namespace ZorivanLorix
