// The back end's one argument: base64 of the segment name, the temp and backup roots and the optional
// log file; which texts decode to those fields and which are refused.
#include <gtest/gtest.h>

#include "cli/commands/BackendMain.h"
#include "cli/core/Base64.h"
#include "cli/core/Utf8Text.h"

using namespace ZorivanLorix;

namespace {

struct ArgumentCase {
    const char* name;
    std::string decoded; // the text before base64
    bool accepted;
    std::vector<std::wstring> fields;
};

TEST(BackendArgument, DecodesAndChecksTheFields) {
    const std::string longPath = "/home/user/" + std::string(1500, 'p');
    const ArgumentCase cases[] = {
        {"three fields", "ZORIVANLorix_tmp|/t|/b", true, {L"ZORIVANLorix_tmp", L"/t", L"/b"}},
        {"four fields", "seg|/t|/b|/l.xml", true, {L"seg", L"/t", L"/b", L"/l.xml"}},
        {"empty last field", "seg|/t|/b|", true, {L"seg", L"/t", L"/b", L""}},
        {"outer quotes and blanks", " \"'seg|/t|/b'\" ", true, {L"seg", L"/t", L"/b"}},
        {"blanks and tabs around fields", "seg \t| \t/t|/b\t\n", true, {L"seg", L"/t", L"/b"}},
        {"a quote inside a field stays", "\"se\"g|/t|/b\"", true, {L"se\"g", L"/t", L"/b"}},
        {"non-ASCII", "seg|/t/\xc3\xa4|/b", true, {L"seg", L"/t/\u00e4", L"/b"}},
        {"longer than 1024 bytes", "seg|" + longPath + "|/b", true, {L"seg", fromUtf8(longPath), L"/b"}},
        {"two fields", "seg|/t", false, {}},
        {"five fields", "seg|/t|/b|/l|x", false, {}},
        {"only quotes and blanks", "\"' '\"", false, {}},
        {"nothing", "", false, {}},
        {"invalid UTF-8 first",
         "\xff"
         "seg|/t|/b",
         false,
         {}},
    };
    for (const ArgumentCase& c : cases) {
        std::vector<std::wstring> fields;
        EXPECT_EQ(decodeBackendArgument(base64Encode(c.decoded), fields), c.accepted) << c.name;
        if (c.accepted) {
            EXPECT_EQ(fields, c.fields) << c.name;
        }
    }
}

TEST(BackendArgument, RefusesWhatIsNotBase64) {
    std::vector<std::wstring> fields;
    EXPECT_FALSE(decodeBackendArgument("!!not base64!!", fields));
    EXPECT_FALSE(decodeBackendArgument("", fields));
    // Invalid UTF-8 halfway through cuts the text, leaving too few fields.
    EXPECT_FALSE(decodeBackendArgument(base64Encode(std::string("seg|/t\xff|/b")), fields));
}

} // namespace
