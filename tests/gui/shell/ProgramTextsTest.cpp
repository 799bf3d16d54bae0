// What the program shows before any page: every text key has its English text, the start-up picture
// keeps its size and ignores a click, and the start file's argument is read as a file name.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTranslator>
#include <QXmlStreamReader>

#include "gui/shell/LorixSplash.h"
#include "gui/shell/UserInteractionManager.h"
#include "tests/support/gui/ShellProbe.h"

namespace ZorivanLorix {
namespace {

// Walks the translation source file and looks each key up in the compiled translation, so a key
// present in the source but absent from the compiled file fails here.
TEST(ProgramTextsTest, EveryKeyHasItsEnglishText) {
    QTranslator english;
    ASSERT_TRUE(english.load(QStringLiteral(LORIX_BUILD_DIR "/share/Lorix/lang/1.qm")));
    QFile ts(QStringLiteral(LORIX_BUILD_DIR "/gui/lang/lorix_en.ts"));
    ASSERT_TRUE(ts.open(QIODevice::ReadOnly));
    QXmlStreamReader reader(&ts);
    QString context;
    int keys = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        // A context's name comes before its messages, so the value kept here applies to every
        // source element until the next name.
        if (reader.name() == QLatin1String("name")) {
            context = reader.readElementText();
        } else if (reader.name() == QLatin1String("source")) {
            const QString key = reader.readElementText();
            // Without the separator the expected text below would be empty, just like the result
            // of a failed lookup, and the comparison would pass wrongly.
            ASSERT_TRUE(key.contains(QLatin1String("||"))) << qPrintable(context) << ": " << qPrintable(key);
            // The expected text is all that follows the first separator: a key "a||b||c" must
            // translate to "b||c".
            EXPECT_EQ(english.translate(context.toUtf8().constData(), key.toUtf8().constData()),
                      key.section(QStringLiteral("||"), 1));
            ++keys;
        }
    }
    // A parse error also ends the loop, so without this check a file cut short would pass with
    // only its first keys compared.
    EXPECT_FALSE(reader.hasError());
    RecordProperty("keys", keys);
}

TEST(ProgramTextsTest, TheSplashKeepsItsSizeAndAClickDoesNotCloseIt) {
    LorixSplash splash;
    EXPECT_EQ(splash.size(), QSize(284, 171));
    splash.show();
    splash.setSplashPixmap(QPixmap(QStringLiteral(":/Images/startup/splash_screen3.png")));
    // This picture is smaller than the splash, which must still measure 284 by 171 afterwards.
    splash.setSplashPixmap(QPixmap(100, 50));
    EXPECT_EQ(splash.size(), QSize(284, 171));
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers before it returns and leaves ownership with the caller, so the event can
    // live on the stack and the result be checked at once.
    QApplication::sendEvent(&splash, &click);
    EXPECT_TRUE(splash.isVisible());

    // For a look at the start-up picture as users see it.
    splash.setSplashPixmap(QPixmap(QStringLiteral(":/Images/startup/splash_screen3.png")));
    splash.setSplashMessage(QStringLiteral("Version 3.5.1 \u00a9 ZORIVAN. All rights reserved."));
    // Saving an image does not create missing folders.
    QDir().mkpath(QStringLiteral(LORIX_BUILD_DIR "/screenshots"));
    splash.grab().save(QStringLiteral(LORIX_BUILD_DIR "/screenshots/splash.png"));
}

TEST(ProgramTextsTest, TheStartFileArgumentIsDecodedAsAFileName) {
    // The two accented letters take two bytes each in UTF-8, so reading the bytes one per
    // character would give another name. The named array keeps the bytes alive for the pointer
    // passed below.
    const QByteArray path = QStringLiteral("/tmp/Rüte ñ.lorixroute").toUtf8();
    UserInteractionManager* manager = UserInteractionManager::instance(
        nullptr, nullptr, QStringLiteral("ZORIVANLorix_tmp"), path.constData());
    EXPECT_EQ(ShellProbe::startFilePath(*manager), QStringLiteral("/tmp/Rüte ñ.lorixroute"));
    EXPECT_EQ(UserInteractionManager::instance(), manager);
    EXPECT_EQ(manager->getWorkFolderName(), QStringLiteral("ZORIVANLorix_tmp"));
    UserInteractionManager::destroy();
}

} // namespace
} // namespace ZorivanLorix
