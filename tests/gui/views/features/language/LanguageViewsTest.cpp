// The first start's two screens: the language list reports the name as it was added (on a click or
// Return) and then closes, keeps the order and the duplicates it was given; the consent notice comes
// back in the new language after a language change and is gone before its Next is acted on.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

#include "gui/views/features/language/DataTransmissionConfirmationView.h"
#include "gui/views/features/language/LanguageComponentView.h"
#include "gui/views/features/language/LanguageSelectionView.h"
#include "tests/support/gui/ViewTesting.h"

namespace ZorivanLorix {
namespace {

// Runs the two screens of the first start and checks their texts, their signals and the moment at
// which they close. The language list sends its signal while still visible and closes afterwards;
// the consent notice closes first and signals then, so the slots here note the visibility at the
// time of the call. entryNames() reads the list back row by row through the accessible names, in
// list order. The later tests look at painted pixels and at a translator installed while the
// notice is open.
QStringList entryNames(LanguageSelectionView& view) {
    QListWidget* list = child<QListWidget>(view, "languageListWidget");
    QStringList names;
    for (int row = 0; row < list->count(); ++row)
        names << rowOf<LanguageComponentView>(view, "languageListWidget", row)->accessibleName();
    return names;
}

TEST(LanguageViewsTest, AClickedEntryOrReturnReportsItsNameWhileTheListIsShownThenTheListCloses) {
    EnglishLook look;
    LanguageSelectionView view;
    view.resize(1021, 720);
    // There is no picture at this path; the entry must still be added and, further down, be chosen
    // by its name.
    view.addLanguageEntry(QStringLiteral("/nowhere/flag.png"), QStringLiteral("English"));
    view.addLanguageEntry(QStringLiteral(LORIX_BUILD_DIR "/share/Lorix/pixmaps/flgs/flag_small_GR.png"),
                          QStringLiteral("Ελληνικά"));
    QSignalSpy shown(&view, &LanguageSelectionView::shown);
    view.show();
    EXPECT_EQ(shown.count(), 1);
    // Taken before any entry is chosen, since choosing one closes the view.
    EnglishLook::save(view, QStringLiteral("LanguageSelectionView"));

    QStringList reported;
    bool visibleWhenReported = false;
    // Runs during the signal, so it sees whether the view is still open at that moment; after the
    // click it is already closed.
    QObject::connect(&view, &LanguageSelectionView::signal_LanguageSelected, [&](const QString& name) {
        reported << name;
        visibleWhenReported = view.isVisible();
    });
    auto* greek = rowOf<LanguageComponentView>(view, "languageListWidget", 1);
    ASSERT_NE(greek, nullptr);
    QTest::mouseClick(greek, Qt::LeftButton);
    EXPECT_EQ(reported, QStringList{QStringLiteral("Ελληνικά")});
    EXPECT_TRUE(visibleWhenReported);
    EXPECT_FALSE(view.isVisible());

    // Return on the current entry chooses it the same way.
    reported.clear();
    // The entries are still there after closing, so the same view can be shown again without
    // adding them anew.
    view.show();
    QListWidget* list = child<QListWidget>(view, "languageListWidget");
    // Return acts on the current entry, so one has to be made current first.
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(reported, QStringList{QStringLiteral("English")});
    EXPECT_TRUE(visibleWhenReported);
    EXPECT_FALSE(view.isVisible());
}

TEST(LanguageViewsTest, EntriesKeepTheirOrderAndTheirDuplicatesUntilCleared) {
    LanguageSelectionView view;
    // An empty flag path is accepted too. "Svenska" is given twice and must neither be merged nor
    // sorted behind "Dansk".
    for (const char* name : {"Svenska", "Dansk", "Svenska"})
        view.addLanguageEntry(QString(), QString::fromUtf8(name));
    EXPECT_EQ(entryNames(view),
              QStringList({QStringLiteral("Svenska"), QStringLiteral("Dansk"), QStringLiteral("Svenska")}));
    view.clearList();
    EXPECT_TRUE(entryNames(view).isEmpty());
}

// Where a name is painted in its row: the names start beside their flags, a right-to-left one too.
TEST(LanguageViewsTest, EveryNameStartsBesideItsFlag) {
    EnglishLook look;
    // The second name is Arabic, which a label may align to its right edge by default; that would
    // leave a wide gap between flag and name.
    for (const QString& name : {QStringLiteral("Dansk"), QString::fromUtf8("\u0627\u0644\u0639\u0631\u0628\u064a\u0629")}) {
        LanguageComponentView entry;
        entry.setText(name);
        auto* label = entry.findChild<QLabel*>(QStringLiteral("textLabel"));
        ASSERT_NE(label, nullptr);
        // grab() paints the label into a picture without the entry being shown.
        const QImage picture = label->grab().toImage();
        // Starts at the full width, so a label without any dark pixel does not pass as one that
        // begins at the left.
        int leftmost = picture.width();
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                // Gray values run from 0 for black to 255 for white; below 128 the pixel counts as
                // part of the writing.
                if (qGray(picture.pixel(x, y)) < 128)
                    leftmost = std::min(leftmost, x);
            }
        }
        EXPECT_LT(leftmost, 10) << name.toStdString() << " starts at " << leftmost << " of " << picture.width();
    }
}

// A translation of the consent notice only, as a second language would bring.
class ConsentTranslation : public QTranslator {
public:
    // No translation file is loaded, so the base class would answer true here, and Qt does not
    // announce a language change for an empty translator.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        if (QLatin1String(context) == QLatin1String("ZorivanLorix::DataTransmissionConfirmationView") &&
            QByteArray(sourceText).startsWith("1480||"))
            return QStringLiteral("Anonyme Übertragung");
        // A null string tells Qt that this translator has no text, so it asks the translators
        // installed earlier. That is how "Next" keeps its English text while this one is
        // installed.
        return QString();
    }
};

TEST(LanguageViewsTest, TheConsentNoticeFollowsALanguageChange) {
    EnglishLook look;
    DataTransmissionConfirmationView view;
    const QString english = labelText(view, "labelLicense");
    EXPECT_TRUE(english.startsWith(QStringLiteral("ZORIVAN is dedicated to the continuous improvement")));
    // Two line breaks, so the notice is three lines of text before wrapping.
    EXPECT_EQ(english.count(QLatin1Char('\n')), 2);
    EXPECT_EQ(child<QPushButton>(view, "nextButton")->text(), QStringLiteral("Next"));
    view.resize(1021, 720);
    view.show();
    EnglishLook::save(view, QStringLiteral("DataTransmissionConfirmationView"));

    ConsentTranslation german;
    QCoreApplication::installTranslator(&german);
    // The language change reaches the widgets through posted events, so the new text is there only
    // after these have been handled.
    QCoreApplication::processEvents();
    EXPECT_EQ(labelText(view, "labelLicense"), QStringLiteral("Anonyme Übertragung"));
    // The form's own texts are translated again too, not lost.
    EXPECT_EQ(child<QPushButton>(view, "nextButton")->text(), QStringLiteral("Next"));
    // Removing the translator is a language change as well; the notice has to return to exactly
    // the text noted at the start.
    QCoreApplication::removeTranslator(&german);
    QCoreApplication::processEvents();
    EXPECT_EQ(labelText(view, "labelLicense"), english);
}

TEST(LanguageViewsTest, NextClosesTheNoticeBeforeTheConsentIsActedOn) {
    DataTransmissionConfirmationView view;
    QSignalSpy shown(&view, &DataTransmissionConfirmationView::shown);
    view.show();
    EXPECT_EQ(shown.count(), 1);
    // Starts as true, so the false expected below can come only from the slot, run when the notice
    // is already closed.
    bool visibleWhenActedOn = true;
    int consents = 0;
    QObject::connect(&view, &DataTransmissionConfirmationView::nextButtonClicked, [&]() {
        ++consents;
        visibleWhenActedOn = view.isVisible();
    });
    child<QPushButton>(view, "nextButton")->click();
    EXPECT_EQ(consents, 1);
    EXPECT_FALSE(visibleWhenActedOn);
}

} // namespace
} // namespace ZorivanLorix
