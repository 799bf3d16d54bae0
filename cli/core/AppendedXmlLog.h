#pragma once
// An XML document that only ever grows by elements added at the end of its root, kept whole on disk
// after every addition at the cost of the addition alone. The file always ends with the root's closing
// tag (the tail); an addition writes the new element followed by the tail again, over the old tail, in
// one write, so the file is a complete document before and after it, however the process ends.

#include <cstdint>
#include <string>

namespace ZorivanLorix {

class AppendedXmlLog {
public:
    AppendedXmlLog() = default;
    ~AppendedXmlLog();
    AppendedXmlLog(const AppendedXmlLog&) = delete;
    AppendedXmlLog& operator=(const AppendedXmlLog&) = delete;

    enum class Opened { Continued, Started, Failed };
    // Takes over `fd`, a regular file open for reading and writing, and closes it in every case but
    // Continued and Started. A document already in the file is Continued: new elements go after those
    // of its root, whatever its name. Anything else (the empty file, a text that is no document) is
    // replaced by a document of `rootName` with no element yet: Started.
    Opened open(int fd, const std::string& rootName);
    // Adds <elementName>text</elementName> at the end of the root. `text` is UTF-8 and is written as
    // character data (see appendXmlText). A failed write leaves the file as it was before the call and
    // keeps the element, which goes out with the next addition that can be written; false then.
    bool append(const std::string& elementName, const std::string& text);

private:
    bool start(const std::string& rootName);
    bool continueAtTail(std::int64_t size);
    bool continueParsed(const std::string& text);
    bool writeAt(std::int64_t offset, const std::string& bytes);
    void close();

    int m_fd = -1;
    std::int64_t m_end = 0; // where the tail begins
    std::string m_tail;
    std::string m_pending; // elements not written yet, each with its line break
};

// Appends UTF-8 text as XML character data: "&", "<" and ">" as references, and each character that no
// XML document may hold (the control characters but tab, line feed and carriage return; U+FFFE, U+FFFF)
// as U+FFFD, so that every XML reader takes the document. A sequence that is not UTF-8 ends the text.
void appendXmlText(std::string& out, const std::string& text);

} // namespace ZorivanLorix
