// The backup pages on their own: the create page's name rules, the questions a row's buttons ask, and
// the rows the overview adds.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>

#include "gui/core/IsolatedText.h"
#include "gui/views/common/DeleteBackupView.h"
#include "gui/views/features/backup/BackupComponentView.h"
#include "gui/views/features/backup/BackupManagerView.h"
#include "gui/views/features/backup/CreateBackupView.h"

namespace ZorivanLorix {
namespace {

TEST(CreateBackupViewTest, NextTakesOnlyNamesAFolderMayCarryAndPassesThemTrimmed) {
    QWidget area;
    CreateBackupView view(&area);
    auto* next = view.findChild<QPushButton*>(QStringLiteral("nextButton"));
    auto* field = view.findChild<QLineEdit*>(QStringLiteral("backupNameLineEdit"));
    EXPECT_FALSE(next->isEnabled()); // as built
    auto* tooLong = view.findChild<QLabel*>(QStringLiteral("backupNameTooLong"));
    ASSERT_NE(tooLong, nullptr) << "the page says why a long name keeps Next off";
    EXPECT_TRUE(tooLong->text().contains(QLatin1String("too long"))) << tooLong->text().toStdString();
    const struct {
        QString typed;
        bool nextOn;
        bool saysTooLong;
    } cases[] = {
        {" MyBackup ", true, false},
        {"My Backup_1-2", true, false},
        {"   ", false, false},
        {"My.Backup", false, false},
        {"a/b", false, false},
        {"a\\b", false, false},
        {"..", false, false},
        {"x'y", false, false},
        {"C:", false, false},
        {"Backup_Navigator 5_full", true, false},
        // Its folder holds "<name>.xml": 251 bytes at most, three for each of these characters.
        {QString(80, QChar(0x65C5)), true, false},
        {QString(83, QChar(0x65C5)) + QStringLiteral("ab"), true, false},
        {QString(84, QChar(0x65C5)), false, true},
        // Too long, with a character no folder takes besides.
        {QString(84, QChar(0x65C5)) + QStringLiteral("."), false, true},
        // Blanks at either end are not part of the name.
        {QStringLiteral("  ") + QString(83, QChar(0x65C5)) + QStringLiteral("ab  "), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        view.setName(c.typed);
        EXPECT_EQ(next->isEnabled(), c.nextOn);
        EXPECT_EQ(tooLong->isVisibleTo(&view), c.saysTooLong);
    }
    // The field keeps 100 characters and drops the rest.
    field->clear();
    field->insert(QString(101, QLatin1Char('n')));
    EXPECT_EQ(view.getName().size(), 100);
    EXPECT_TRUE(next->isEnabled());

    QSignalSpy created(&view, &CreateBackupView::createBackup);
    view.setName(QStringLiteral(" MyBackup "));
    view.show();
    next->click();
    ASSERT_EQ(created.count(), 1);
    EXPECT_EQ(created.at(0).at(0).toString(), QStringLiteral("MyBackup"));
    EXPECT_FALSE(view.isVisible());

    view.show();
    view.findChild<QPushButton*>(QStringLiteral("quitButton"))->click();
    EXPECT_EQ(created.count(), 1);
    EXPECT_FALSE(view.isVisible());
}

TEST(BackupManagerViewTest, EachRowButtonAsksItsQuestionForThatBackup) {
    QWidget area;
    auto* create = new CreateBackupView(&area);
    DeleteBackupView deleteQuestion(&area), restoreQuestion(&area), updateQuestion(&area);
    BackupManagerView view(&area, create, &deleteQuestion, &restoreQuestion, &updateQuestion);
    area.show();
    // Questions and pages start hidden, as the work-area reset leaves them.
    for (QWidget* page : {static_cast<QWidget*>(&deleteQuestion), static_cast<QWidget*>(&restoreQuestion),
                          static_cast<QWidget*>(&updateQuestion), static_cast<QWidget*>(create)})
        page->hide();
    view.addBackupEntry(QStringLiteral("mine & yours"), QStringLiteral("2026-12-01"), true, false);
    view.addCreateBackupEntry(QStringLiteral("Backup_P5_full"));
    QListWidget* list = view.backupList();
    ASSERT_EQ(list->count(), 2);
    // A backup's row and the create offer each have their own height.
    QCoreApplication::processEvents();
    EXPECT_EQ(list->visualItemRect(list->item(0)).height(), 30);
    EXPECT_EQ(list->visualItemRect(list->item(1)).height(), 40);

    auto* row = qobject_cast<BackupComponentView*>(list->itemWidget(list->item(0)));
    // The question is rich text: the name is in it as the user reads it, "mine & yours".
    const QString name = isolatedText(QStringLiteral("mine &amp; yours"));
    const struct {
        const char* button;
        DeleteBackupView* question;
        QString text;
    } cases[] = {
        {"deleteButton", &deleteQuestion, "1138||Do you really want to delete the backup " + name + "?"},
        {"restoreButton", &restoreQuestion, "1140||Do you really want to restore the backup " + name + "?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        row->findChild<QPushButton*>(QLatin1String(c.button))->click();
        EXPECT_TRUE(c.question->isVisible());
        EXPECT_EQ(c.question->questionText(), c.text);
        QSignalSpy ok(c.question, &DeleteBackupView::callBackupOperation_signal);
        c.question->findChild<QPushButton*>(QStringLiteral("okPushButton"))->click();
        EXPECT_EQ(ok.value(0).value(0).toString(), QStringLiteral("mine & yours"));
    }
    // A row listed without a device cannot be updated.
    auto* update = row->findChild<QPushButton*>(QStringLiteral("updateButton"));
    EXPECT_FALSE(update->isEnabled());
    update->click();
    EXPECT_FALSE(updateQuestion.isVisible());

    // The create row opens the create page with its name.
    list->itemWidget(list->item(1))->findChild<QPushButton*>(QStringLiteral("pushButton"))->click();
    EXPECT_TRUE(create->isVisible());
    EXPECT_EQ(create->getName(), QStringLiteral("Backup_P5_full"));
    view.clearList();
    EXPECT_EQ(list->count(), 0);
}

} // namespace
} // namespace ZorivanLorix
