// The catalogue's English texts name the cause their code stands for, not a neighbouring situation:
// the codes users met with another cause's text, and a row of each family that carried one.
#include <gtest/gtest.h>

#include <QStringList>

#include "gui/errors/ErrorDataReader.h"

using namespace ZorivanLorix;

namespace {

QString shownText(const ErrorModel& model) {
    return QStringList{model.header, model.description, model.solution}.join(QLatin1Char('\n'));
}

QString buttonsOf(const ErrorModel& model) {
    QStringList results;
    for (const ErrorButton& button : model.buttons)
        results << QString::number(button.result);
    return results.join(QLatin1Char(' '));
}

struct CauseCase {
    const char* code;
    QStringList mustName;
    QStringList mustNotSay;
};

TEST(ErrorCauseTextsTest, EachTextNamesItsCodesCause) {
    const QStringList tempSpace = {QStringLiteral("do not fit"),
                                   QStringLiteral("folder for temporary files")};
    const QStringList damaged = {QStringLiteral("damaged")};
    const CauseCase cases[] = {
        // write-protected medium: a restore onto the device, a route copied to it
        {"CB1103", {"write-protected", "cannot be written"}, {"damaged", "download"}},
        {"CG2027", {"write-protected", "cannot be written"}, {"damaged", "download"}},
        {"CB1170", {"download", "could not be completed", "several attempts"}, {"contacts"}},
        {"CB1139", {"could not be renamed", "temporary files", "[FILE]"}, {"not ready"}},
        {"CB1145", {"could not be renamed", "temporary files", "[FILE]"}, {"not ready"}},
        {"CG2021",
         {"e-mail address", "password", "internet connection"},
         {"transferred", "supported device"}},
        {"CB1053",
         {"folder with the selected name already exists", "[PATH]"},
         {"special characters", "not valid"}},
        {"CB1052", {"backup with this name already exists"}, {}},
        {"CB1222", {"already exists on the device", "[FILE]"}, {"on the PC"}},
        {"CB1188", {"name", "too long", "shorter name"}, {"enough free space"}},
        {"CB1286", {"contacts file", "too large", "Nothing has been changed"}, {"disconnected"}},
        {"CB1237",
         {"installation information", "too large", "Nothing has been changed"},
         {"repeat the action"}},
        {"CG2022", {"not available on this system"}, {"retry"}},
        // a file that cannot be written to the device: the extraction and the contacts file share it
        {"CB1234", {"could not be written", "[FILE]"}, {"could not be checked"}},
        {"CG2028", {"could not be written", "[FILE]"}, {"could not be checked"}},
        // the six codes of a folder for temporary files that lacks space
        {"CB1016", tempSpace, {"backup"}},
        {"CB1043", {"not enough space", "folder for temporary files"}, {"on your device"}},
        {"CB1099", tempSpace, {"cannot be installed"}},
        {"CB1106", {"does not fit", "folder for temporary files"}, {"older than"}},
        {"CB1253", tempSpace, {"select less content"}},
        {"CB1262", tempSpace, {"not available for this device"}},
        // tracks
        {"CB1189", {"track", "copied"}, {"formatted"}},
        {"CB1190", {"track does not fit", "[PATH_SIZE] [UNIT]"}, {"could not be read"}},
        {"CB1191", {"not enough space", "destination folder"}, {"imported"}},
        {"CB1192", {"destination folder does not exist"}, {"exported"}},
        {"CB1194", {"not enough space", "destination folder"}, {"deleted"}},
        {"CB1195", {"destination folder does not exist"}, {"POI"}},
        {"CB1196", {"track could not be deleted", "memory card"}, {"POI", "imported"}},
        {"CB1198", {"track could not be deleted"}, {"POI", "exported"}},
        // POI files
        {"CB1209", {"could not be deleted", "memory card"}, {"copied"}},
        {"CB1219", {"does not fit", "[PATH_SIZE] [UNIT]"}, {"deleted"}},
        {"CB1220", {"fits neither", "memory card"}, {"renamed"}},
        {"CB1227", {"icon does not fit"}, {"report files", "internet"}},
        {"CB1268", {"too large", "10 MB"}, {"could not be completed"}},
        // moving the folders
        {"CB1008", {"new folder for temporary files is not valid"}, {"command"}},
        {"CB1009", {"could not be created in the new folder"}, {"command"}},
        {"CB1011", {"old and the new backup folder are the same"}, {"restored"}},
        {"CB1012", {"old backup folder is not valid"}, {"could not be read"}},
        {"CB1014", {"new backup folder is write-protected"}, {"could not be written"}},
        {"CB1054", {"cannot be used as backup folder"}, {"could not be made"}},
        // backups and restores
        {"CB1059", {"does not fit into the backup folder"}, {}},
        {"CB1076", {"backup folder does not exist"}, {"installed components"}},
        {"CB1080", {"needs the memory card"}, {"cannot be used"}},
        {"CB1163", {"not compatible"}, {"contacts"}},
        {"CB1259", {"memory card could not be formatted"}, {"restored files"}},
        // downloads
        {"CB1146", damaged, {}},
        {"CB1105", {"folder for temporary files does not exist"}, {"cleaned up"}},
        // the server does not support the device's software (registration list, route transfer)
        {"FS201",
         {"software of your device", "not supported", "update", "Support Center"},
         {"not registered"}},
        // the GUI's own codes
        {"CG2002", {"already has this name"}, {"not supported"}},
        {"CG2007", {"folder cannot be used", "special characters"}, {"file could not be read"}},
        {"CG2020", {"address book program was closed"}, {"transferred to your device"}},
        {"CG2014", {"enter your name"}, {"password"}},
        {"CG2015", {"comment"}, {"name"}},
        // inputs refused for their size or form: never a lost connection, a wrong password or nothing found
        {"CG2046", {"answer", "too large", "not in a form that can be accepted"}, {"connect", "internet"}},
        {"CG2047", {"answer", "web account", "too large"}, {"password", "internet", "no contacts"}},
        {"CG2048", {"too large", "[FILE]", "[PATH_SIZE] [UNIT]"}, {"does not exist", "not accessible"}},
    };
    ErrorDataReader reader;
    for (const CauseCase& c : cases) {
        SCOPED_TRACE(c.code);
        const QString text = shownText(*reader.getErrorModel(makeErrorCode(QLatin1String(c.code))));
        for (const QString& words : c.mustName)
            EXPECT_TRUE(text.contains(words, Qt::CaseInsensitive)) << words.toStdString() << "\n"
                                                                   << text.toStdString();
        for (const QString& words : c.mustNotSay)
            EXPECT_FALSE(text.contains(words, Qt::CaseInsensitive)) << words.toStdString() << "\n"
                                                                    << text.toStdString();
    }
}

// A source that this system can never reach offers no Retry: it would fail the same way forever. A
// wrong password or a lost connection is put right on the source page, which Back returns to.
TEST(ErrorCauseTextsTest, ContactSourceFailuresLeadBackToTheSources) {
    ErrorDataReader reader;
    EXPECT_EQ(buttonsOf(*reader.getErrorModel(makeErrorCode(QStringLiteral("CG2022")))), QStringLiteral("4"));
    EXPECT_EQ(buttonsOf(*reader.getErrorModel(makeErrorCode(QStringLiteral("CG2021")))), QStringLiteral("4"));
    // A contacts file too large for the answer ends the import as a device failure did.
    EXPECT_EQ(buttonsOf(*reader.getErrorModel(makeErrorCode(QStringLiteral("CB1286")))), QStringLiteral("1"));
    // An answer of the web account refused for its size or form leads back as a wrong password does.
    EXPECT_EQ(buttonsOf(*reader.getErrorModel(makeErrorCode(QStringLiteral("CG2047")))), QStringLiteral("4"));
}

} // namespace

// A server's answer refused for its size or form ends its query as a lost connection's does: the flows
// that offer Retry after one offer it after the other.
TEST(ErrorCauseTextsTest, AnAnswerRefusedForItsSizeOffersWhatALostConnectionOffers) {
    ErrorDataReader reader;
    EXPECT_EQ(buttonsOf(*reader.getErrorModel(makeErrorCode(QStringLiteral("CG2046")))),
              buttonsOf(*reader.getErrorModel(makeErrorCode(QStringLiteral("CG2009")))));
}
