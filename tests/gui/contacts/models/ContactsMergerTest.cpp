// The merge of the device's contacts file into an import: which device lines stay and where, the count,
// the file's text encodings, and the ways GET_CONTACTS can fail.
#include <gtest/gtest.h>

#include <QStringEncoder>

#include "gui/contacts/models/ContactsMerger.h"
#include "gui/errors/ViewResult.h"
#include "tests/support/gui/ContactsImportDoubles.h"
#include "tests/support/gui/ErrorDialogDouble.h"

namespace ZorivanLorix {
namespace {

// Runs the merger against doubles of the command channel and the status monitor. The device file
// travels as base64 in attribute3 of the status record, and the merger puts the contacts it reads
// from there in front of the import, in the same list. The helpers build both sides and read the
// names back, while the fixture keeps the list, the count and the doubles' records for the checks
// after each call.
QString line(const QString& name, const QString& city = QStringLiteral("Leeds")) {
    return QStringLiteral("Co|%1|GBR|LS1|%2|Hill Road|1|-|-|-|-|-|-|-|-|-|H1|H2|B1|B2|M1").arg(name, city);
}

ContactPointerListPtr importOf(const QStringList& names) {
    ContactPointerListPtr list(new std::list<boost::shared_ptr<ContactData>>);
    for (const QString& name : names) {
        boost::shared_ptr<ContactData> contact(new ContactData);
        // setName() stores a cleaned text, so "O'Neil" is kept as "O&#39;Neil"; namesOf() returns
        // that form.
        contact->setName(name);
        list->push_back(contact);
    }
    return list;
}

QStringList namesOf(const ContactPointerListPtr& list) {
    QStringList names;
    for (const auto& contact : *list)
        names << contact->getName();
    return names;
}

class ContactsMergerTest : public ::testing::Test {
protected:
    // Merges the device file (its bytes) into an import of the names; the merge's own answer.
    bool merge(const QByteArray& deviceFile, const QStringList& imported, int* result = nullptr) {
        // A fresh record for each call, so nothing of an earlier merge remains. The switches
        // refuse, failure and dialog.result are not reset and stay as the test set them.
        monitor.status = BackendStatusRecord();
        monitor.status.attribute3 = QString::fromLatin1(deviceFile.toBase64());
        list = importOf(imported);
        ContactsMerger merger(ProgramPeers{&commands, &monitor});
        // Starts as Next, so a caller that still finds Next after a failed merge knows that the
        // merger left it alone.
        int resultCode = ViewResultNext;
        const bool merged = merger.merge(list, &resultCode);
        count = merger.deviceContactCount();
        if (result)
            *result = resultCode;
        return merged;
    }

    ContactsCommandsDouble commands;
    ContactsMonitorDouble monitor;
    ErrorDialogDouble dialog;
    ContactPointerListPtr list;
    int count = -1;
};

TEST_F(ContactsMergerTest, DeviceLinesNotImportedAgainGoInFrontInFileOrder) {
    // The version line in front is no contact: the count expected below is 3, for Zoe, Ann and
    // Bob.
    const QString file = QStringLiteral("[PluginVersion=1.0.0]\n") + line("Zoe") + "\n" + line("Ann") + "\n" +
                         line("Bob") + "\n";
    const struct {
        const char* name;
        QByteArray bytes;
    } encodings[] = {
        {"UTF-8 without mark", file.toUtf8()},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + file.toUtf8()},
        {"UTF-16 with mark, CR LF",
         [&] {
             QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
             // The encoder's result is evaluated lazily, so it is turned into a QByteArray here,
             // while the encoder and the replaced text still exist.
             return QByteArray(encoder(QString(file).replace(QStringLiteral("\n"), QStringLiteral("\r\n"))));
         }()},
    };
    for (const auto& encoding : encodings) {
        SCOPED_TRACE(encoding.name);
        ASSERT_TRUE(merge(encoding.bytes, {"Ann", "Carl"}));
        // Ann is in both, so her device line is dropped and the imported one stays; Zoe and Bob go
        // in front in file order.
        EXPECT_EQ(namesOf(list), (QStringList{"Zoe", "Bob", "Ann", "Carl"}));
        // The count covers the device's lines, including Ann's, which was not added.
        EXPECT_EQ(count, 3);
        // The mobile number is the last field of a line, so a carriage return left over from the
        // CR LF file would show up here.
        EXPECT_EQ(list->front()->getMobileTelephone(), QStringLiteral("M1"));
        EXPECT_EQ(list->front()->getCityPostal(), QStringLiteral("LS1"));
        EXPECT_EQ(commands.requests.last(), QStringLiteral("GET_CONTACTS"));
        EXPECT_EQ(monitor.operations.last(), 28);
    }
}

TEST_F(ContactsMergerTest, NamesAreMatchedExactlyAndDeviceTwinsStay) {
    // Device lines are compared with the import, not with each other, so both Ann lines stay. The
    // plain "O'Neil" differs from the stored "O&#39;Neil", so that name appears twice.
    const QString file = line("Ann") + "\n" + line("Ann") + "\n" + line("ann") + "\n" + line("O'Neil") + "\n";
    ASSERT_TRUE(merge(file.toUtf8(), {"O'Neil", "Bob"}));
    // The imported name holds the cleaned text ("&#39;"), the device line the plain one.
    EXPECT_EQ(namesOf(list), (QStringList{"Ann", "Ann", "ann", "O&#39;Neil", "O&#39;Neil", "Bob"}));
    EXPECT_EQ(count, 4);
}

TEST_F(ContactsMergerTest, AnEmptyFileAddsNothing) {
    // An empty file is a success with nothing to add, not a failure.
    ASSERT_TRUE(merge(QByteArray(), {"Ann"}));
    EXPECT_EQ(namesOf(list), QStringList{"Ann"});
    EXPECT_EQ(count, 0);
}

TEST_F(ContactsMergerTest, FailuresLeaveTheImportAsItWas) {
    commands.refuse = true;
    int result = -1;
    EXPECT_FALSE(merge(line("Zoe").toUtf8(), {"Ann"}, &result));
    EXPECT_EQ(result, ViewResultNext) << "a refused start leaves the caller's result";
    EXPECT_TRUE(monitor.operations.isEmpty());

    // The refusal has to be lifted, or the command would not start and the monitor's failure would
    // never be reached.
    commands.refuse = false;
    monitor.failure = QStringLiteral("CB1050");
    dialog.result = ViewResultCancel;
    EXPECT_FALSE(merge(line("Zoe").toUtf8(), {"Ann"}, &result));
    // Here the result does change: it takes the answer given in the error dialog.
    EXPECT_EQ(result, ViewResultCancel);
    EXPECT_EQ(dialog.shown, QStringList{"CB1050"});
    EXPECT_EQ(namesOf(list), QStringList{"Ann"});
}

} // namespace
} // namespace ZorivanLorix
