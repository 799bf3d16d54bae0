#pragma once
// Short slash-separated paths over tinyxml2 documents ("/Command/FolderPath", "a[1]/b", "a@x='v'",
// "a&@attr&child"), and the file load/save every document of the back end goes through.

#include <cstddef>
#include <functional>
#include <string>
#include <tinyxml2.h>
#include <vector>

namespace ZorivanLorix {

// The path's first step names the context node itself (or one of its later siblings). The text is that of
// the element's first text node and of the text nodes right after it: a text may come in several CDATA
// sections.
bool queryXmlText(tinyxml2::XMLNode* context, const std::string& path, std::string& text);
bool queryXmlInt(tinyxml2::XMLNode* context, const std::string& path, int& value);
bool queryXmlTextList(tinyxml2::XMLNode* context, const std::string& path, std::vector<std::string>& texts);
// Selects or creates the elements on the way and sets the text of the first selected element.
bool setXmlText(tinyxml2::XMLNode* context, const std::string& path, const std::string& text);

// The largest document file the back end reads. The largest real ones, a backup description of a few
// hundred thousand files or a version.xml of some thousand maps, stay well below; a parsed tree takes
// many times its file's size, so a larger file is refused before it is parsed. How deeply elements nest
// is limited by the parser itself (a deeper document fails to parse).
constexpr std::size_t kMaxXmlFileBytes = std::size_t(32) * 1024 * 1024;

// Loads a document from a drive or PC path (through the platform's native path), whitespace collapsed.
// False when the file cannot be opened or parsed, or is larger than kMaxXmlFileBytes: every reader
// treats such a file as it treats a malformed one.
bool loadXmlFile(tinyxml2::XMLDocument& document, const std::wstring& path);
// The text of such a file, read with the same checks, for a reader that goes through it without a tree.
bool readXmlFileText(const std::wstring& path, std::string& content);
// Saves a document (UTF-8, LF); false on failure. Refused on a write-protected location.
bool saveXmlFile(const tinyxml2::XMLDocument& document, const std::wstring& path);
// Saves what a printer (made without a file) printed, as saveXmlFile does.
bool savePrintedXml(const tinyxml2::XMLPrinter& printer, const std::wstring& path);
// The same for a document's printed text.
bool saveXmlText(const char* text, std::size_t size, const std::wstring& path);
// Saves what `print` prints, as saveXmlFile does, written as it is printed: a document of tens of
// thousands of entries is held neither as a tree nor as one text.
bool saveStreamedXml(const std::wstring& path, const std::function<void(tinyxml2::XMLPrinter&)>& print);
// The same into the file open on `fd` (a work file made for it), which it closes.
bool saveStreamedXmlTo(int fd, const std::function<void(tinyxml2::XMLPrinter&)>& print);
// Parses text with whitespace collapsed; false on a syntax error.
bool parseXmlText(tinyxml2::XMLDocument& document, const std::string& text);
// The document as its printer writes it: declaration and top-level nodes on their own lines, four
// blanks per level.
std::string printXml(const tinyxml2::XMLDocument& document);
// Prints an element's text so that a reader that folds white space reads it as it stands: plain where
// folding leaves it alone, else in CDATA sections (a file name that begins or ends in a blank, or holds
// two blanks in a row).
void pushTextAsItStands(tinyxml2::XMLPrinter& printer, const std::string& text);
// A new document with the declaration version="1.0" encoding="UTF-8".
void addUtf8Declaration(tinyxml2::XMLDocument& document);

} // namespace ZorivanLorix
