// The error catalogue: its entries as listed, the shared texts, and the lookup rules.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <optional>
#include <string>

#include "gui/core/ActionXml.h"
#include "gui/core/Constants.h"
#include "gui/core/FeatureFlags.h"
#include "gui/errors/ErrorCatalogueSettings.h"
#include "gui/errors/ErrorDataReader.h"
#include "gui/errors/ViewResult.h"
#include "tests/support/gui/CataloguePlaceholders.h"
#include "tests/support/gui/WholeCharacters.h"

using namespace ZorivanLorix;

namespace {

boost::shared_ptr<ErrorModel> lookUp(ErrorDataReader& reader, const QString& code,
                                     const ErrorParameters& parameters = {}) {
    boost::shared_ptr<ErrorCode> errorCode = makeErrorCode(code);
    errorCode->parameters = parameters;
    return reader.getErrorModel(errorCode);
}

QString readerButtonsOf(const ErrorModel& model) {
    QStringList names;
    for (const ErrorButton& button : model.buttons)
        names << QStringLiteral("%1:%2").arg(button.result).arg(button.caption);
    return names.join(QLatin1Char(' '));
}

// A value as a filled placeholder shows it: set apart from the catalogue's words.
QString apart(const QString& value) {
    return QChar(0x2068) + value + QChar(0x2069);
}

const QString kFaq = QStringLiteral("https://www.zorivan.com/faq/2159");
const QString kLorixPage = QStringLiteral("https://www.zorivan.com/lorix");
QString anchor(const QString& link) {
    return QStringLiteral("<a href=\"%1\" style=\"color: orange\">%1</a>").arg(link);
}

} // namespace

TEST(ErrorDataReaderTest, HoldsEveryEntryOnceWithTheListedFamiliesAndKinds) {
    ErrorDataReader reader;
    QFile file(QStringLiteral(":/errors/ErrorCatalogue.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // 351 entries, CB1286 (the back end's contacts file too large for its answer), CB1237 (an install
    // description too large for the back end's readers), the GUI's inputs refused for their size or
    // form: CG2046 (a server's answer), CG2047 (the web account's), CG2048 (a route or contacts file), and
    // the windows of a restore whose backup file or package changed after its check (CB1094_changed,
    // CB1235_changed), of an installation's file another program writes (CB1234_in_use) and of a backup
    // refused for a device file's name (CB1067_name_refused, CB1067_refused_part), and of a full restore
    // refused for a file held open, a file the user may not remove or too few inodes (CB1081, CB1254, CB1263,
    // CB1272, CB1273, CB1276 and CB1277, each with "_in_use", "_unremovable" and "_too_many_files"), and for
    // a file no one could tell is in use (those seven and CB1255 and CB1259, each with "_unchecked").
    EXPECT_EQ(text.count(QStringLiteral("<entry ")), 395); // the map would hide a code entered twice
    const std::list<QString> codes = reader.codes();
    ASSERT_EQ(codes.size(), 395u);
    std::map<QString, int> families;
    std::map<int, int> kinds;
    for (const QString& code : codes) {
        ++families[code.left(2)];
        ++kinds[lookUp(reader, code)->kind];
    }
    EXPECT_EQ(families, (std::map<QString, int>{{"CB", 310}, {"CG", 39}, {"FS", 46}}));
    EXPECT_EQ(kinds, (std::map<int, int>{{0, 24}, {2, 350}, {3, 21}}));
}

struct EntryCase {
    const char* code;
    int kind;
    const char* buttons;
    const char* header;
    QString linkText;
    QString link;
};

// One row per group: each link, each row of the shared-key table, each kind and button set.
TEST(ErrorDataReaderTest, EntriesHaveTheirKindButtonsHeaderAndLink) {
    const QString faqText =
        QStringLiteral("You will find detailed information by clicking on the following link.");
    const QString lorixText =
        QStringLiteral("You will find the latest version of ZORIVAN Lorix under the following link.");
    const QString diskText =
        QStringLiteral("Performing a disk check is possibly helpful. You will find detailed "
                       "instructions by clicking on the following link.");
    const EntryCase cases[] = {
        {"CB1020", 2, "0:Ok 2:Retry", "An error has occurred (CB1020)", faqText, anchor(kFaq)},
        {"FS202_b", 2, "0:Ok", "Action not possible for this registration (FS202_b)", faqText, anchor(kFaq)},
        {"CG2008", 2, "5:Quit", "An error has occurred (CG2008)", lorixText, anchor(kLorixPage)},
        {"FS243", 3, "0:Ok", "An error has occurred (FS243)", lorixText, anchor(kLorixPage)},
        {"CB1236", 2, "0:Ok", "An error has occurred (CB1236)", "", anchor(" ")},
        {"CB1233", 2, "0:Ok 2:Retry", "An error has occurred (CB1233)", diskText, ""},
        {"CG2028", 2, "1:Cancel 2:Retry", "An error has occurred (CG2028)", diskText, ""},
        {"CB1287", 2, "0:Ok", "ZORIVAN device disconnected or READ-ONLY (CB1287)", "", ""},
        {"CB1174", 2, "1:Ok", "Data Transfer Error (CB1174)", "", ""},
        {"CB1289", 2, "0:Ok", "Data Transfer Error (CB1289)", "", ""},
        {"CG2027", 2, "0:Ok 2:Retry", "An error has occurred (CG2027)", "", ""},
        {"CG2031", 0, "0:Ok", "An error has occurred (CG2031)", "", ""},
        {"CG2039", 0, "0:Ok", "An error has occurred (CG2039)", "", ""},
        {"CB1270", 0, "4:Back", "An error has occurred (CB1270)", "", ""},
        {"CB1016", 2, "4:Back", "An error has occurred (CB1016)", "", ""},
        {"CB1050", 2, "4:Back 2:Retry", "An error has occurred (CB1050)", "", ""},
        {"CB1060", 2, "1:Cancel", "An error has occurred (CB1060)", "", ""},
        {"FS244", 2, "1:Cancel 4:Back", "An error has occurred (FS244)", "", ""},
        {"CB1015", 2, "1:Cancel 2:Retry", "An error has occurred (CB1015)", "", ""},
        {"CG2001", 2, "3:Next 1:Cancel", "Connect the ZORIVAN device", "", ""},
        {"CB1203", 0, "0:Ok 1:Cancel", "Note (CB1203)", "", ""},
        {"CG2024", 0, "0:Ok 4:Back", "Hint (CG2024)", "", ""},
        {"CB1072", 0, "1:Cancel 2:Retry", "Could not remove device (CB1072)", "", ""},
        {"FS200", 3, "0:Ok 2:Retry", "An error has occurred (FS200)", "", ""},
        {"CB1010", 3, "0:Ok", "statSuccess (CB1010)", "", ""},
        {"CB1224", 3, "4:Back", "stat success, optional file found  (CB1224)", "", ""},
        {"CG2013", 2, "1:Cancel 4:Back", "Required data missing (CG2013)", "", ""},
        {"FS202_a", 2, "0:Ok", "Produkt not available for selected registration. (FS202_a)", faqText,
         anchor(kFaq)},
    };
    ErrorDataReader reader;
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.code);
        const boost::shared_ptr<ErrorModel> model = lookUp(reader, QLatin1String(c.code));
        EXPECT_EQ(model->code, QLatin1String(c.code));
        EXPECT_EQ(model->kind, c.kind);
        EXPECT_EQ(readerButtonsOf(*model), QLatin1String(c.buttons));
        EXPECT_EQ(model->header, QLatin1String(c.header));
        EXPECT_EQ(model->linkText, c.linkText);
        EXPECT_EQ(model->link, c.link);
    }
}

// The window a status's cause chooses ("<code>_<cause>") stands in for its code's: the user who meets the
// code through that cause sees the code, has its buttons to answer with and its link to the help, and only
// the texts say more. Every such entry of the catalogue is held against its code's, so that one written
// without its code's link or with other buttons is found.
TEST(ErrorDataReaderTest, ACausesWindowKeepsItsCodesKindButtonsAndLink) {
    ErrorDataReader reader;
    const std::list<QString> codes = reader.codes();
    int variants = 0;
    for (const QString& entry : codes) {
        for (const QString& cause : kStatusCauseKeys) {
            const QString suffix = QLatin1Char('_') + cause.toLower();
            if (!entry.endsWith(suffix))
                continue;
            SCOPED_TRACE(entry.toStdString());
            ++variants;
            const QString code = entry.chopped(suffix.size());
            ASSERT_NE(std::find(codes.begin(), codes.end(), code), codes.end()) << "no entry of its code";
            const boost::shared_ptr<ErrorModel> own = lookUp(reader, code);
            const boost::shared_ptr<ErrorModel> shown =
                lookUp(reader, code, {{cause, QStringLiteral("E:/ZORIVAN/MAP/europe.map")}});
            EXPECT_EQ(shown->header.section(QLatin1Char(' '), -1), own->header.section(QLatin1Char(' '), -1));
            EXPECT_EQ(shown->code, code);
            EXPECT_EQ(shown->kind, own->kind);
            EXPECT_EQ(readerButtonsOf(*shown), readerButtonsOf(*own));
            EXPECT_EQ(shown->link, own->link);
            // The dialog shows a link only beside its text (a text without a link is not shown).
            if (!own->link.isEmpty()) {
                EXPECT_FALSE(shown->linkText.isEmpty());
            }
            EXPECT_NE(shown->description, own->description);
        }
    }
    EXPECT_GT(variants, 0);
}

TEST(ErrorDataReaderTest, CompleteRowsAndSharedTextsAreWordForWord) {
    struct TextCase {
        const char* code;
        QString ErrorModel::*field;
        QString text;
    };
    const TextCase cases[] = {
        {"CB1211", &ErrorModel::description,
         "Unfortunately an error has occurred during the current operation. The requested task cannot be  "
         "performed successfully."},
        {"CB1282", &ErrorModel::description,
         "Could not access your device; it seems that it has been disconnected or it stopped working."},
        {"CB1166", &ErrorModel::description,
         "Could not access your device it seams that is has been disconnected or is READ-ONLY."},
        {"CB1024", &ErrorModel::description,
         "The following file does not exist or is not accessible: [FILE]."},
        {"CB1092", &ErrorModel::description, "The backup information is invalid, the backup cannot be used."},
        {"CB1261", &ErrorModel::description, "An error has occurred during the download."},
        {"CB1263", &ErrorModel::description,
         "There is not enough memory space available for the selected download.\nPath [DRIVENAMEINT]\nFree "
         "memory: "
         "[AVAILABLESPACEINT] MB\nNeeded memory: [NEEDEDSPACEINT] MB\nMissing memory: [MISSINGSPACEINT] MB"},
        {"CB1188", &ErrorModel::description, "The following file could not be created: [FILE]."},
        {"CB1246", &ErrorModel::description,
         "The following path to the memory card is not available: [PATH]."},
        {"CB1280", &ErrorModel::description,
         "There is not enough memory space available for the selected download.\nPath [DRIVENAMEEXT]\nFree "
         "memory: "
         "[AVAILABLESPACEEXT] MB\nNeeded memory: [NEEDEDSPACEEXT] MB\nMissing memory: [MISSINGSPACEEXT] MB"},
        {"CB1281", &ErrorModel::description,
         "There is not enough memory space available for the selected download.\nPath [DRIVENAMEINT]\nFree "
         "memory: "
         "[AVAILABLESPACEINT] MB\nNeeded memory: [NEEDEDSPACEINT] MB\nMemory missing: [MISSINGSPACEINT] "
         "MB\n\nPath "
         "[DRIVENAMEEXT]\nFree memory: [AVAILABLESPACEEXT] MB\nNeeded memory: [NEEDEDSPACEEXT] MB\nMemory "
         "missing: "
         "[MISSINGSPACEEXT] MB"},
        {"FS213", &ErrorModel::solution,
         "Please repeat the action. If the problem cannot get resolved, please contact the ZORIVAN Support "
         "Center and "
         "specify the error code."},
        {"CG2028", &ErrorModel::solution,
         "Please make sure that the device is properly connected and can be accessed by Windows Explorer or "
         "Mac "
         "Finder. Please check that the cable connection is proper and that the device is fully charged. It "
         "is "
         "advisable to do a disk check."},
        {"CB1184", &ErrorModel::solution,
         "Please make sure that the device is properly connected, can be accessed by Windows Explorer or Mac "
         "Finder "
         "and is not READ-ONLY. Please check that the cable connection is proper and that the device is "
         "fully "
         "charged. It is advisable to do a check disk."},
        {"CB1092", &ErrorModel::solution, "Please delete the following path manually: [PATH]."},
        {"CB1226", &ErrorModel::solution,
         "Make sure that the file '[FILE]' exists.\n- or -\nSelect a different file."},
        {"FS6", &ErrorModel::solution,
         "Please try again later or contact ZORIVAN Customer Care if the problem persists."},
        {"CB1281", &ErrorModel::solution,
         "You have the following possibilities:\n- Make your choice according to how much memory space is "
         "available.\n- If applicable, use a memory card with sufficient free memory.\n- Click on \"My "
         "system\" and "
         "delete any components that are no longer required. You can download them again later."},
        {"CB1279", &ErrorModel::solution,
         "Click on \"My system\" and delete any components that are no longer required. You can download "
         "them again "
         "later."},
        {"CB1277", &ErrorModel::solution,
         "You have the following possibilities:\n- Make sure that you select the correct registration.\n- If "
         "applicable, use a memory card with enough free memory."},
        {"CB1133", &ErrorModel::solution,
         "Proceed as follows:\n- Make sure that the folder '[PATH]' exists.\n- Make sure that the folder "
         "'[PATH]' is "
         "not write-protected.\n- Make sure that there is still at least [PATH_SIZE] [UNIT] of available "
         "storage "
         "space on the drive '[DRIVE]'.\nOR\nIn the 'File' menu click on 'Settings' and enter a different "
         "folder for "
         "temporary files."},
        {"CB1174", &ErrorModel::description,
         "Unfortunately not all files have been transferred correctly to your ZORIVAN."},
        {"FS202_a", &ErrorModel::solution,
         "\n\nIf you already purchased or activated the product it might be available in another "
         "registration."},
        {"CG2001", &ErrorModel::description,
         "Connect your ZORIVAN device to your computer with a USB cable.\nIf you use a smartphone, please "
         "connect it "
         "as a mass storage device.\nAlternatively you can insert the memory card with the 'ZORIVAN' "
         "software into "
         "the card reader of your computer.For a proper connection, please make sure that your device is "
         "connected "
         "directly with your computer without an USB-Hub in between.\n\nPlease note:\nFor charging your "
         "ZORIVAN "
         "device, you need a ZORIVAN charger. Available in retail or at www.zorivan.com."},
        {"CG2026", &ErrorModel::solution,
         "Please make sure, that the ZORIVAN device is connected to your computer."},
        {"CG2013", &ErrorModel::description, "Please enter a valid e-mail address."},
        {"FS100", &ErrorModel::description, "=> depends on the query"},
    };
    ErrorDataReader reader;
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ((*lookUp(reader, QLatin1String(c.code))).*c.field, c.text);
    }
}

namespace {
// A reader with one more entry, to see the placeholder rules on texts of our choosing.
class ReaderWithPlaceholders : public ErrorDataReader {
public:
    ReaderWithPlaceholders() {
        addErrorEntry(QStringLiteral("XX1"), QStringLiteral("Restore [RESTORENUMBER] of [PATH]"),
                      QStringLiteral("[PATH] on [DRIVE], [PATH] again"), QStringLiteral("[path] [Unknown]"),
                      QStringLiteral("[PATH]"), QString(), ErrorKindError, {});
    }
};
} // namespace

TEST(ErrorDataReaderTest, LookupsShowTheCodeAndFillPlaceholders) {
    ReaderWithPlaceholders reader;

    const boost::shared_ptr<ErrorModel> unknown = lookUp(reader, QStringLiteral("CG2040"));
    const boost::shared_ptr<ErrorModel> generic = lookUp(reader, QStringLiteral("CB1028"));
    EXPECT_EQ(unknown->header, QStringLiteral("An error has occurred (CG2040)"));
    EXPECT_EQ(unknown->code, QStringLiteral("CG2040"));
    EXPECT_EQ(unknown->description, generic->description);
    EXPECT_EQ(readerButtonsOf(*unknown), readerButtonsOf(*generic));

    const boost::shared_ptr<ErrorModel> minusOne = lookUp(reader, QStringLiteral("CB-1"));
    EXPECT_EQ(minusOne->header, QStringLiteral("An error has occurred (CB1028)"));
    EXPECT_EQ(minusOne->code, QStringLiteral("CB1028"));

    EXPECT_EQ(lookUp(reader, QStringLiteral("CB1042"))->header,
              QStringLiteral("An error has occurred (CB1042)"));
    FeatureFlags::set(true, false, false, false);
    const boost::shared_ptr<ErrorModel> variant = lookUp(reader, QStringLiteral("CB1042"));
    FeatureFlags::release();
    EXPECT_EQ(variant->header, QStringLiteral("An error has occurred (CB1042_a)"));
    EXPECT_FALSE(variant->solution.contains(QStringLiteral("memory card")));
    EXPECT_TRUE(lookUp(reader, QStringLiteral("CB1042"))->solution.contains(QStringLiteral("memory card")));

    // Two lookups are independent copies of the entry.
    const boost::shared_ptr<ErrorModel> first = lookUp(reader, QStringLiteral("XX1"), {{"PATH", "/a"}});
    const boost::shared_ptr<ErrorModel> second = lookUp(reader, QStringLiteral("XX1"));
    first->solution = QStringLiteral("changed");
    EXPECT_EQ(second->description, QStringLiteral("[PATH] on [DRIVE], [PATH] again"));
    EXPECT_EQ(lookUp(reader, QStringLiteral("XX1"))->solution, QStringLiteral("[path] [Unknown]"));
}

// Each value fills every place of its placeholder in the header, the description and the solution,
// whatever the case of its name; a placeholder whose value is empty or missing stays in sight as it is
// written, so that the user reads that something is not known rather than a sentence with a hole; the
// link text is never filled.
TEST(ErrorDataReaderTest, AValueFillsItsPlaceholderAndOneWithoutAValueStaysAsWritten) {
    ReaderWithPlaceholders reader;
    const QString card = apart(QStringLiteral("/media/card"));
    const QString lower = apart(QStringLiteral("/lower"));
    const struct {
        const char* what;
        ErrorParameters parameters;
        QString header;
        QString description;
        QString solution;
    } rows[] = {
        {"PATH given and DRIVE empty",
         {{"DRIVE", ""}, {"PATH", "/media/card"}, {"RestoreNumber", "30"}, {"path", "/other"}},
         QStringLiteral("Restore ") + apart(QStringLiteral("30")) + QStringLiteral(" of ") + card,
         card + QStringLiteral(" on [DRIVE], ") + card + QStringLiteral(" again"),
         card + QStringLiteral(" [Unknown]")},
        {"a name in another case",
         {{"path", "/lower"}},
         QStringLiteral("Restore [RESTORENUMBER] of ") + lower,
         lower + QStringLiteral(" on [DRIVE], ") + lower + QStringLiteral(" again"),
         lower + QStringLiteral(" [Unknown]")},
        {"every value empty",
         {{"DRIVE", ""}, {"PATH", ""}, {"RestoreNumber", ""}},
         QStringLiteral("Restore [RESTORENUMBER] of [PATH]"),
         QStringLiteral("[PATH] on [DRIVE], [PATH] again"),
         QStringLiteral("[path] [Unknown]")},
        {"no values",
         {},
         QStringLiteral("Restore [RESTORENUMBER] of [PATH]"),
         QStringLiteral("[PATH] on [DRIVE], [PATH] again"),
         QStringLiteral("[path] [Unknown]")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const boost::shared_ptr<ErrorModel> model = lookUp(reader, QStringLiteral("XX1"), row.parameters);
        EXPECT_EQ(model->header, row.header + QStringLiteral(" (XX1)"));
        EXPECT_EQ(model->description, row.description);
        EXPECT_EQ(model->solution, row.solution);
        EXPECT_EQ(model->linkText, QStringLiteral("[PATH]"));
    }
}

// No sentence of the catalogue loses a placeholder when the error brings no values: each shows every
// placeholder the catalogue writes in it, as it is written.
TEST(ErrorDataReaderTest, EverySentenceKeepsItsPlaceholdersWhenNoValueIsGiven) {
    const std::map<QString, CataloguePlaceholders> written = cataloguePlaceholders();
    ASSERT_FALSE(written.empty());
    ErrorDataReader reader;
    for (const auto& entry : written) {
        SCOPED_TRACE(entry.first.toStdString());
        const boost::shared_ptr<ErrorModel> model = lookUp(reader, entry.first);
        EXPECT_EQ(placeholdersIn(model->header), entry.second.header);
        EXPECT_EQ(placeholdersIn(model->description), entry.second.description);
        EXPECT_EQ(placeholdersIn(model->solution), entry.second.solution);
    }
}

// The reports of an operation the device did not finish name the moment it began as its record gives it,
// the time of day included: two restores of one day are told apart by it. Whatever the record holds is
// shown as it stands, a date alone or a text that is no date alike.
TEST(ErrorDataReaderTest, TheStartOfAnUnfinishedOperationIsShownAsItsRecordGivesIt) {
    ErrorDataReader reader;
    const struct {
        const char* code;
        const char* startDate;
    } rows[] = {
        {"CG2033", "2026-12-16T09:21:08"},
        {"CG2034", "2026-12-16T09:21:08"},
        {"CG2033", "2026-12-16T23:59:59+05:00"},
        {"CG2033", "2026-01-05"},
        {"CG2033", "last Tuesday"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.code) + " " + row.startDate);
        const QString description =
            lookUp(reader, QLatin1String(row.code),
                   {{"backupName", "Holiday"}, {"startDate", QLatin1String(row.startDate)}})
                ->description;
        EXPECT_TRUE(description.contains(QStringLiteral(" on ") + apart(QLatin1String(row.startDate)) +
                                         QLatin1Char(' ')))
            << description.toStdString();
    }
    EXPECT_EQ(lookUp(reader, QStringLiteral("CG2033"),
                     {{"backupName", "Holiday"}, {"startDate", "2026-12-16T09:21:08"}})
                  ->description,
              QStringLiteral("The restore of the backup \"") + apart(QStringLiteral("Holiday")) +
                  QStringLiteral("\" on ") + apart(QStringLiteral("2026-12-16T09:21:08")) +
                  QStringLiteral(" was not finished correctly."));
}

// A record's value cannot turn the report's sentence around, whatever it holds: it stands in an isolate
// of its own (one per line of it), without the embeddings, overrides and isolates it brought, which would
// end that isolate early or leave it open and reverse or move the words after it. Its letters, its marks
// and its line breaks are shown as given.
TEST(ErrorDataReaderTest, ARecordsValueCannotTurnTheSentenceAroundWhateverDirectionControlsItHolds) {
    ErrorDataReader reader;
    const struct {
        const char* what;
        QString value;
        QString shown; // what stands between the quotes
    } rows[] = {
        {"a right-to-left override never closed", QStringLiteral("Holiday\u202E"),
         apart(QStringLiteral("Holiday"))},
        {"an override inside the name", QStringLiteral("My \u202Ecar"), apart(QStringLiteral("My car"))},
        {"a left-to-right isolate left open", QStringLiteral("\u2066Holiday"),
         apart(QStringLiteral("Holiday"))},
        {"a right-to-left isolate left open", QStringLiteral("\u2067Holiday"),
         apart(QStringLiteral("Holiday"))},
        {"a first-strong isolate left open", QStringLiteral("\u2068Holiday"),
         apart(QStringLiteral("Holiday"))},
        {"the end of an isolate never begun", QStringLiteral("Holi\u2069day\u2069"),
         apart(QStringLiteral("Holiday"))},
        {"embeddings and an override with their end", QStringLiteral("\u202AHo\u202Bli\u202Dday\u202C\u202C"),
         apart(QStringLiteral("Holiday"))},
        {"marks", QStringLiteral("\u200FHoliday\u200E\u061C"),
         apart(QStringLiteral("\u200FHoliday\u200E\u061C"))},
        {"a right-to-left name", QStringLiteral("\u05D7\u05D5\u05E4\u05E9\u05D4 2026"),
         apart(QStringLiteral("\u05D7\u05D5\u05E4\u05E9\u05D4 2026"))},
        {"an override and a line break", QStringLiteral("Holi\u202E\nday"),
         apart(QStringLiteral("Holi")) + QLatin1Char('\n') + apart(QStringLiteral("day"))},
        {"markup", QStringLiteral("<b>Holiday</b>"), apart(QStringLiteral("<b>Holiday</b>"))},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(lookUp(reader, QStringLiteral("CG2033"),
                         {{"backupName", row.value}, {"startDate", "2026-12-16T09:21:08\u202E"}})
                      ->description,
                  QStringLiteral("The restore of the backup \"") + row.shown + QStringLiteral("\" on ") +
                      apart(QStringLiteral("2026-12-16T09:21:08")) +
                      QStringLiteral(" was not finished correctly."));
        const boost::shared_ptr<ErrorModel> install =
            lookUp(reader, QStringLiteral("CG2032"), {{"packageName", row.value}});
        EXPECT_EQ(install->description, QStringLiteral("The installation of the product \"") + row.shown +
                                            QStringLiteral("\" was not executed properly."));
        EXPECT_EQ(install->solution,
                  QStringLiteral("Please try downloading again ") + row.shown + QLatin1Char('.'));
    }
}

// The file a failure names is in its window, whatever the code: in the code's own text where it has a
// place for it, else in a line of its own after the description; the catalogue's texts stay as they are.
TEST(ErrorDataReaderTest, EveryFailureThatNamesAFileShowsIt) {
    ErrorDataReader reader;
    const QString file = QStringLiteral("/home/ann/Backup/Holiday/E/Maps/europe.img");
    for (const QString& code : reader.codes()) {
        SCOPED_TRACE(code.toStdString());
        const boost::shared_ptr<ErrorModel> model = lookUp(reader, code, {{"FILE", file}});
        if (model->kind == ErrorKindStatusOnly)
            continue;
        const QString shown = model->header + model->description + model->solution;
        EXPECT_TRUE(shown.contains(apart(file))) << shown.toStdString();
    }
    const struct {
        const char* code;
        QString description;
    } rows[] = {
        {"CB1094", QStringLiteral("The device could not be written.\nFile: ") + apart(file)},
        {"CB1235", QStringLiteral("The following file does not exist or is not accessible: ") + apart(file) +
                       QLatin1Char('.')},
        {"CB1028", QStringLiteral("Unfortunately an error has occurred during the current operation. The "
                                  "requested task cannot be  performed successfully.\nFile: ") +
                       apart(file)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(lookUp(reader, QLatin1String(row.code), {{"FILE", file}})->description, row.description);
        // Without a file the texts are the catalogue's own.
        EXPECT_FALSE(lookUp(reader, QLatin1String(row.code))->description.contains(QStringLiteral("File:")));
    }
}

namespace {
bool atCharacterBoundary(const QString& text, qsizetype position) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(position);
    return finder.isAtBoundary();
}

// A text of `units` UTF-16 units: the piece as often as it fits whole, then letters.
QString filledTo(qsizetype units, const QString& piece) {
    QString text;
    while (text.size() + piece.size() <= units)
        text += piece;
    return text + QString(units - text.size(), QLatin1Char('p'));
}
} // namespace

// However long a value, the window shows its start and its end around one "…", each cut where a
// character begins, so that a path keeps its file name: a value over the old cap of 4,096 units lost its
// end (a second "…" where the file name belonged) and could lose half of a character there. A value that
// is empty or missing leaves the catalogue's text as it is. The value itself, which a log or a report
// takes, stays as it came.
TEST(ErrorDataReaderTest, AValueOfAnyLengthShowsItsStartAndItsFileName) {
    const QString family = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D"
                                             "\xF0\x9F\x91\xA7\xE2\x80\x8D\xF0\x9F\x91\xA6"); // 11 units
    const QString flag = QString::fromUtf8("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA");               // 4 units
    const QString file = QStringLiteral("/europe.img");
    // The old cap falls inside the family (units 4,090 to 4,100) and inside the flag (4,094 to 4,097);
    // the start shown ends among families, the end shown begins among flags.
    const QString familyAtCap = QString(4090, QLatin1Char('p')) + family;
    const QString flagAtCap = filledTo(660, family) + QString(3434, QLatin1Char('p')) + flag;
    const struct {
        const char* what;
        std::optional<QString> value; // none: the record lacks it
    } rows[] = {
        {"300 characters", QStringLiteral("/media/ann/NAVI/") + QString(273, QLatin1Char('m')) + file},
        {"5,000, the old cap inside a family",
         familyAtCap + QString(5000 - familyAtCap.size() - file.size(), QLatin1Char('q')) + file},
        {"10,000, the old cap inside a flag, flags before the file name",
         flagAtCap + QString(10000 - flagAtCap.size() - 61 * flag.size() - file.size(), QLatin1Char('q')) +
             flag.repeated(61) + file},
        {"empty", QString()},
        {"missing", std::nullopt},
    };
    const struct {
        const char* code;
        const char* name;
    } windows[] = {{"CB1094", "FILE"}, {"CG2033", "backupName"}};
    ErrorDataReader reader;
    for (const auto& window : windows) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(window.code) + " " + row.what);
            boost::shared_ptr<ErrorCode> code = makeErrorCode(QLatin1String(window.code));
            if (row.value)
                code->parameters[QLatin1String(window.name)] = *row.value;
            const boost::shared_ptr<ErrorModel> model = reader.getErrorModel(code);
            const QString shownText = model->header + model->description + model->solution;
            EXPECT_FALSE(partsACharacter(shownText));
            const QString value = row.value.value_or(QString());
            EXPECT_EQ(code->parameters[QLatin1String(window.name)], value);
            if (value.isEmpty()) {
                const boost::shared_ptr<ErrorModel> written = lookUp(reader, QLatin1String(window.code));
                EXPECT_EQ(model->description, written->description);
                EXPECT_EQ(model->solution, written->solution);
                continue;
            }
            EXPECT_FALSE(shownText.contains(QLatin1Char('[') + QLatin1String(window.name) + QLatin1Char(']')))
                << shownText.toStdString();
            EXPECT_EQ(shownText.count(QChar(0x2026)), 1) << shownText.toStdString();
            // The value's isolate: its start and its end around the "…".
            const qsizetype from = model->description.indexOf(QChar(0x2068)) + 1;
            const QString shown =
                model->description.mid(from, model->description.indexOf(QChar(0x2069)) - from);
            const qsizetype cut = shown.indexOf(QChar(0x2026));
            ASSERT_GT(cut, 0) << shown.toStdString();
            const QString start = shown.left(cut);
            const QString end = shown.mid(cut + 1);
            EXPECT_TRUE(end.endsWith(file)) << shown.toStdString();
            EXPECT_TRUE(value.startsWith(start));
            EXPECT_TRUE(value.endsWith(end));
            EXPECT_TRUE(atCharacterBoundary(value, start.size())) << start.right(8).toStdString();
            EXPECT_TRUE(atCharacterBoundary(value, value.size() - end.size())) << end.left(8).toStdString();
        }
    }
}

// A record cut after its first element (or a device's own) holds only what the operation was: its report
// shows the placeholders of what the record lacks as they are written, never a sentence with holes.
TEST(ErrorDataReaderTest, ARecordWithOnlyItsActionShowsWhatItLacksByItsPlaceholder) {
    const ActionRecord record =
        parseActionXml("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                       "<lorixAction><actionType>RESTORE_BACKUP</actionType></lorixAction>");
    ASSERT_EQ(record.size(), 1u);
    ErrorDataReader reader;
    for (const char* code : {"CG2032", "CG2033", "CG2034", "CG2035", "CG2038", "CG2039"}) {
        SCOPED_TRACE(code);
        const boost::shared_ptr<ErrorModel> model = lookUp(reader, QLatin1String(code), record);
        EXPECT_TRUE(model->description.contains(
            QRegularExpression(QStringLiteral("\\[(packageName|backupName|startDate)\\]"))))
            << model->description.toStdString();
    }
    const boost::shared_ptr<ErrorModel> restore = lookUp(reader, QStringLiteral("CG2033"), record);
    EXPECT_EQ(restore->description,
              QStringLiteral(
                  "The restore of the backup \"[backupName]\" on [startDate] was not finished correctly."));
    EXPECT_EQ(lookUp(reader, QStringLiteral("CG2032"), record)->solution,
              QStringLiteral("Please try downloading again [packageName]."));
}

namespace {
class SiteSettings : public ErrorCatalogueSettings {
public:
    explicit SiteSettings(bool rightToLeft) : m_rightToLeft(rightToLeft) {}
    QString makerSiteHost() const override { return QStringLiteral("site.example"); }
    bool isRightToLeft() const override { return m_rightToLeft; }

private:
    bool m_rightToLeft;
};

QString headerWith(bool rightToLeft, const QString& code) {
    ErrorCatalogueSettings::setCurrent(
        boost::shared_ptr<ErrorCatalogueSettings>(new SiteSettings(rightToLeft)));
    ErrorDataReader reader;
    const QString header = lookUp(reader, code)->header;
    ErrorCatalogueSettings::setCurrent(boost::shared_ptr<ErrorCatalogueSettings>());
    return header;
}
} // namespace

TEST(ErrorDataReaderTest, HeaderRulesOfCG2001AndCG2017FollowTheDirection) {
    EXPECT_EQ(headerWith(false, QStringLiteral("CG2001")), QStringLiteral("Connect the ZORIVAN device"));
    EXPECT_EQ(headerWith(true, QStringLiteral("CG2001")), QStringLiteral("Connect the ZORIVAN device"));
    EXPECT_EQ(headerWith(false, QStringLiteral("CG2017")),
              QStringLiteral("No Latest Map Guarantee (CG2017)"));
    EXPECT_EQ(headerWith(true, QStringLiteral("CG2017")), QStringLiteral("No Latest Map Guarantee CG2017"));
    EXPECT_EQ(headerWith(true, QStringLiteral("CG2016")), QStringLiteral("No Latest Map Guarantee (CG2016)"));
}

TEST(ErrorDataReaderTest, TheRegisteredSettingsGiveTheSiteAndTheDirection) {
    ErrorCatalogueSettings::setCurrent(boost::shared_ptr<ErrorCatalogueSettings>(new SiteSettings(true)));
    ErrorDataReader reader;
    const boost::shared_ptr<ErrorModel> lorix = lookUp(reader, QStringLiteral("CB1148"));
    const boost::shared_ptr<ErrorModel> connect = lookUp(reader, QStringLiteral("CG2001"));
    const boost::shared_ptr<ErrorModel> guarantee = lookUp(reader, QStringLiteral("CG2017"));
    ErrorCatalogueSettings::setCurrent(boost::shared_ptr<ErrorCatalogueSettings>());
    EXPECT_EQ(lorix->link, anchor(QStringLiteral("https://site.example/lorix")));
    EXPECT_TRUE(connect->description.endsWith(QStringLiteral(" at site.example.")));
    EXPECT_EQ(guarantee->header, QStringLiteral("No Latest Map Guarantee CG2017"));
}
