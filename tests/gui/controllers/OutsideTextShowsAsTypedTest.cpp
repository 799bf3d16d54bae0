// Names from the device, a backup description and the server reach labels and questions as the user
// would read them: a name that looks like markup is shown as typed, never rendered (a picture of the PC
// shown in the page, or an endless file read as one).
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QTextDocument>
#include <QWidget>
#include <boost/make_shared.hpp>
#include <functional>
#include <memory>

#include "gui/controllers/download/InstallationResultPage.h"
#include "gui/errors/ErrorModel.h"
#include "gui/views/common/DeleteBackupView.h"
#include "gui/views/common/ErrorHandlerView.h"
#include "gui/views/common/OperationalInformationView.h"
#include "gui/views/features/backup/BackupComponentView.h"
#include "gui/views/features/backup/BackupManagerView.h"
#include "gui/views/features/mysystem/MySystemComponentView.h"
#include "gui/views/features/mysystem/MySystemView.h"
#include "tests/support/gui/ViewTesting.h"
#include "tests/support/gui/WorkAreaDouble.h"

namespace ZorivanLorix {
namespace {

// What a reader of the label sees, without laying it out: its text when it is read as plain text,
// else the text its rich text renders to.
QString shownText(const QLabel& label) {
    const bool rich = label.textFormat() == Qt::RichText ||
                      (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
    if (!rich)
        return label.text();
    QTextDocument document;
    document.setHtml(label.text());
    return document.toPlainText();
}

// The widgets of one place; nothing is shown on screen, so a rendered picture is never loaded.
struct Place {
    const char* what;
    std::function<QLabel*(QWidget& area, const QString& name)> show;
};

QLabel* questionOf(QWidget& area) {
    auto* question = area.findChild<DeleteBackupView*>();
    return question ? child<QLabel>(*question, "questionLabel") : nullptr;
}

const Place kPlaces[] = {
    {"device name on the my-system page",
     [](QWidget& area, const QString& name) {
         auto* view = new MySystemView(&area, new DeleteBackupView(&area));
         view->setDeviceName(name);
         return child<QLabel>(*view, "device_label");
     }},
    {"device software version on the my-system page",
     [](QWidget& area, const QString& name) {
         auto* view = new MySystemView(&area, new DeleteBackupView(&area));
         view->setVersion(name);
         return child<QLabel>(*view, "version_label");
     }},
    {"map row on the my-system page",
     [](QWidget& area, const QString& name) {
         auto* view = new MySystemView(&area, new DeleteBackupView(&area));
         view->addMapEntry(name, QStringLiteral("1"), true);
         auto* row = rowOf<MySystemComponentView>(*view, "mapsListWidget", 0);
         return row ? child<QLabel>(*row, "nameLabel") : nullptr;
     }},
    {"delete question of a map",
     [](QWidget& area, const QString& name) {
         auto* view = new MySystemView(&area, new DeleteBackupView(&area));
         view->addMapEntry(name, QStringLiteral("1"), true);
         if (auto* row = rowOf<MySystemComponentView>(*view, "mapsListWidget", 0))
             row->on_deleteButton_clicked();
         return questionOf(area);
     }},
    {"backup row",
     [](QWidget& area, const QString& name) {
         auto* view = new BackupManagerView(&area, nullptr, nullptr, nullptr, nullptr);
         view->addBackupEntry(name, QStringLiteral("2024-01-01"), true, true);
         auto* row = rowOf<BackupComponentView>(*view, "backupListWidget", 0);
         return row ? row->findChild<QLabel*>(QStringLiteral("label_name")) : nullptr;
     }},
    {"delete question of a backup",
     [](QWidget& area, const QString& name) {
         auto* view = new BackupManagerView(&area, nullptr, new DeleteBackupView(&area), nullptr, nullptr);
         view->deleteBackup(name);
         return questionOf(area);
     }},
    {"restore question of a backup",
     [](QWidget& area, const QString& name) {
         auto* view = new BackupManagerView(&area, nullptr, nullptr, new DeleteBackupView(&area), nullptr);
         view->restoreBackup(name);
         return questionOf(area);
     }},
    {"update question of a backup",
     [](QWidget& area, const QString& name) {
         auto* view = new BackupManagerView(&area, nullptr, nullptr, nullptr, new DeleteBackupView(&area));
         view->updateBackup(name);
         return questionOf(area);
     }},
    {"installation result page",
     [](QWidget& area, const QString& name) {
         static WorkAreaDouble work;
         auto* page = new InstallationResultPage(work, &area);
         page->setParent(&area);
         ContentItem item;
         item.name = name;
         page->show(InstallationResultPage::Outcome::CheckFailed, item, false, true);
         return child<QLabel>(*page->view(), "textLabel");
     }},
    {"error dialog with a value put in",
     [](QWidget& area, const QString& name) {
         auto* view = new ErrorHandlerView(&area);
         auto model = boost::make_shared<ErrorModel>();
         model->header = QStringLiteral("Error");
         model->description = QStringLiteral("The file ") + name + QStringLiteral(" could not be read.");
         view->setModel(model);
         return child<QLabel>(*view, "description");
     }},
};

TEST(OutsideTextShowsAsTyped, ANameThatLooksLikeMarkupShowsAsTypedInEveryPlace) {
    // A picture the program always has, named short enough that no place breaks the name's runs.
    const QString name = QStringLiteral("<b>x</b><img src=\":/Images/startup/splash_screen1.png\">");
    for (const Place& place : kPlaces) {
        SCOPED_TRACE(place.what);
        QWidget area;
        QLabel* label = place.show(area, name);
        ASSERT_TRUE(label);
        EXPECT_TRUE(shownText(*label).contains(name)) << shownText(*label).toStdString();
    }
}

// A picture that never ends froze the window in the question, which read it whole to lay it out.
TEST(OutsideTextShowsAsTyped, AnEndlessPictureInAMapNameIsNeverReadByTheDeleteQuestion) {
    const QString name = QStringLiteral("<img src=\"/dev/zero\">");
    for (const Place& place : kPlaces) {
        if (QString::fromLatin1(place.what).contains(QLatin1String("question"))) {
            SCOPED_TRACE(place.what);
            QWidget area;
            QLabel* label = place.show(area, name);
            ASSERT_TRUE(label);
            const QString shown = shownText(*label);
            EXPECT_FALSE(shown.contains(QChar::ObjectReplacementCharacter)) << "the question holds a picture";
            EXPECT_TRUE(shown.contains(name)) << shown.toStdString();
        }
    }
}

} // namespace
} // namespace ZorivanLorix
