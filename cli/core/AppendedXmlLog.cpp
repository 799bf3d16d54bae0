#include "cli/core/AppendedXmlLog.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <tinyxml2.h>

#include "cli/core/Utf8Text.h"
#include "cli/core/XmlPath.h"
#include "platform/Platform.h"

#include <sys/stat.h>
#include <unistd.h>

namespace ZorivanLorix {

namespace {

// Enough to hold the declaration and the root's start tag, and its end tag with the blanks after it.
constexpr std::int64_t kEndsLook = 4096;

bool isXmlBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The name of the document's root: the first start tag after the declaration, comments and a document
// type without an internal subset; empty when `head` shows none.
std::string rootNameIn(const std::string& head) {
    std::size_t at = head.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (at < head.size()) {
        if (isXmlBlank(head[at])) {
            ++at;
            continue;
        }
        if (head[at] != '<')
            return std::string();
        const char* close = head.compare(at, 2, "<?") == 0     ? "?>"
                            : head.compare(at, 4, "<!--") == 0 ? "-->"
                            : head.compare(at, 2, "<!") == 0   ? ">"
                                                               : nullptr;
        if (!close) {
            const std::size_t end = head.find_first_of(" \t\r\n/>", at + 1);
            return end == std::string::npos ? std::string() : head.substr(at + 1, end - at - 1);
        }
        const std::size_t next = head.find(close, at + 2);
        if (next == std::string::npos)
            return std::string();
        at = next + std::strlen(close);
    }
    return std::string();
}

// Where the end tag of `root` begins when it ends `text` (blanks after it already cut off), or npos.
// Nothing after a document's root may end in "</root>" or "</root >" but that tag: comments and processing
// instructions end in "-->" and "?>". A text cut short after one of the root's elements ends in that
// element's end tag instead.
std::size_t closingTagAt(const std::string& text, const std::string& root) {
    if (root.empty() || text.empty() || text.back() != '>')
        return std::string::npos;
    std::size_t end = text.size() - 1;
    while (end > 0 && isXmlBlank(text[end - 1]))
        --end;
    const std::string tag = "</" + root;
    if (end < tag.size() || text.compare(end - tag.size(), tag.size(), tag) != 0)
        return std::string::npos;
    return end - tag.size();
}

bool readAt(int fd, std::int64_t offset, std::size_t length, std::string& bytes) {
    bytes.assign(length, '\0');
    std::size_t done = 0;
    while (done < length) {
        const ssize_t got = ::pread(fd, &bytes[done], length - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace

AppendedXmlLog::~AppendedXmlLog() {
    close();
}

void AppendedXmlLog::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

AppendedXmlLog::Opened AppendedXmlLog::open(int fd, const std::string& rootName) {
    close();
    m_fd = fd;
    m_pending.clear();
    struct stat info {};
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0) {
        close();
        return Opened::Failed;
    }
    const std::int64_t size = static_cast<std::int64_t>(info.st_size);
    // Only the two ends of an earlier log are read: going on costs the same whatever its length.
    if (size > 0 && continueAtTail(size))
        return Opened::Continued;
    // A document that ends otherwise (an empty root "<x/>", a comment after the root) is read whole and
    // written once in the form that ends with its closing tag.
    std::string whole;
    if (size > 0 && size <= static_cast<std::int64_t>(kMaxXmlFileBytes) &&
        readAt(m_fd, 0, static_cast<std::size_t>(size), whole) && continueParsed(whole))
        return Opened::Continued;
    if (start(rootName))
        return Opened::Started;
    close();
    return Opened::Failed;
}

bool AppendedXmlLog::continueAtTail(std::int64_t size) {
    const std::int64_t look = std::min(size, kEndsLook);
    std::string head;
    std::string end;
    if (!readAt(m_fd, 0, static_cast<std::size_t>(look), head) ||
        !readAt(m_fd, size - look, static_cast<std::size_t>(look), end))
        return false;
    std::size_t length = end.size();
    while (length > 0 && isXmlBlank(end[length - 1]))
        --length;
    const std::string closed = end.substr(0, length);
    const std::size_t at = closingTagAt(closed, rootNameIn(head));
    if (at == std::string::npos)
        return false;
    m_end = size - static_cast<std::int64_t>(end.size()) + static_cast<std::int64_t>(at);
    m_tail = closed.substr(at) + "\n";
    return true;
}

bool AppendedXmlLog::continueParsed(const std::string& text) {
    tinyxml2::XMLDocument document;
    if (!parseXmlText(document, text))
        return false;
    tinyxml2::XMLElement* root = document.RootElement();
    if (!root)
        return false;
    // The printer writes an element whose only child is an empty text with its closing tag.
    if (!root->FirstChild())
        root->InsertEndChild(document.NewText(""));
    const std::string printed = printXml(document);
    const std::size_t at = printed.rfind("</" + std::string(root->Name()) + ">");
    if (at == std::string::npos || !writeAt(0, printed) ||
        ::ftruncate(m_fd, static_cast<off_t>(printed.size())) != 0)
        return false;
    m_end = static_cast<std::int64_t>(at);
    m_tail = printed.substr(at);
    return true;
}

bool AppendedXmlLog::start(const std::string& rootName) {
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + rootName + ">\n";
    const std::string tail = "</" + rootName + ">\n";
    if (!writeAt(0, head + tail) || ::ftruncate(m_fd, static_cast<off_t>(head.size() + tail.size())) != 0)
        return false;
    m_end = static_cast<std::int64_t>(head.size());
    m_tail = tail;
    return true;
}

bool AppendedXmlLog::append(const std::string& elementName, const std::string& text) {
    if (m_fd < 0)
        return false;
    m_pending += "    <" + elementName + ">";
    appendXmlText(m_pending, text);
    m_pending += "</" + elementName + ">\n";
    const std::string bytes = m_pending + m_tail;
    if (!platform::writeBeforeTail(m_fd, m_end, bytes.data(), bytes.size(), m_tail.size()))
        return false;
    m_end += static_cast<std::int64_t>(m_pending.size());
    m_pending.clear();
    return true;
}

bool AppendedXmlLog::writeAt(std::int64_t offset, const std::string& bytes) {
    return platform::writeWholeAt(m_fd, offset, bytes.data(), bytes.size());
}

void appendXmlText(std::string& out, const std::string& text) {
    static const char kReplacement[] = "\xEF\xBF\xBD"; // U+FFFD
    const std::size_t length = validUtf8Length(text);
    out.reserve(out.size() + length);
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            out += kReplacement;
        else if (c == 0xEF && i + 2 < length && text[i + 1] == '\xBF' &&
                 (text[i + 2] == '\xBE' || text[i + 2] == '\xBF')) {
            out += kReplacement; // U+FFFE and U+FFFF
            i += 2;
        } else
            out += static_cast<char>(c);
    }
}

} // namespace ZorivanLorix
