// The error dialog: what it shows of a model, where its buttons stand, and how it ends.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTextLayout>
#include <QTimer>

#include "gui/core/IsolatedText.h"
#include "gui/errors/ErrorDataReader.h"
#include "gui/errors/LinkOpener.h"
#include "gui/views/common/ErrorHandlerView.h"
#include "tests/support/gui/DesktopDouble.h"
#include "tests/support/gui/RecordingGuiLogger.h"

using namespace ZorivanLorix;

namespace {

boost::shared_ptr<ErrorModel> model(int kind, std::list<ErrorButton> buttons) {
    boost::shared_ptr<ErrorModel> m(new ErrorModel);
    m->code = QStringLiteral("CG2032");
    m->header = QStringLiteral("An error has occurred (CG2032)");
    m->kind = kind;
    m->description = QStringLiteral("The installation of the product was not executed properly.");
    m->solution = QStringLiteral("Please try downloading again.");
    m->buttons = std::move(buttons);
    return m;
}

template <class T> T* childNamed(QWidget& view, const char* name) {
    return view.findChild<T*>(QString::fromLatin1(name));
}

} // namespace

TEST(ErrorHandlerViewTest, ShownButtonsKeepTheirFixedOrderAndReturnTheirResult) {
    ErrorHandlerView view;
    view.setModel(model(ErrorKindError, {{ViewResultRetry, "Retry"}, {ViewResultCancel, "Cancel"}}));
    view.show();
    auto* cancel = childNamed<QPushButton>(view, "cancel");
    auto* retry = childNamed<QPushButton>(view, "retry");
    EXPECT_TRUE(cancel->isVisible());
    EXPECT_TRUE(retry->isVisible());
    for (const char* hidden : {"ok", "next", "back", "quit", "report"})
        EXPECT_FALSE(childNamed<QPushButton>(view, hidden)->isVisible()) << hidden;
    EXPECT_LT(cancel->mapTo(&view, QPoint()).x(), retry->mapTo(&view, QPoint()).x());
    EXPECT_EQ(retry->mapTo(&view, QPoint()).x() - cancel->mapTo(&view, QPoint()).x(), 108 + 30);
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
    EXPECT_TRUE(childNamed<QLabel>(view, "errorIcon")->isVisible());
    EXPECT_FALSE(childNamed<QLabel>(view, "infoIcon")->isVisible());

    QTimer::singleShot(0, &view, [&] { retry->click(); });
    EXPECT_EQ(view.showModal(), ViewResultRetry);
    EXPECT_FALSE(view.isVisible());
    QTimer::singleShot(0, &view, [&] { view.abort(); });
    EXPECT_EQ(view.showModal(), ViewResultNone);
}

TEST(ErrorHandlerViewTest, TheLinkLinesShowOnlyWithTextAndLink) {
    const QString anchor = QStringLiteral("<a href=\"https://www.zorivan.com/lorix\" style=\"color: orange\">"
                                          "https://www.zorivan.com/lorix</a>");
    struct Case {
        QString linkText, link;
        bool shown;
    };
    for (const Case& c : {Case{"Latest version:", anchor, true}, Case{"Latest version:", "", false},
                          Case{"", anchor, false}}) {
        ErrorHandlerView view;
        boost::shared_ptr<ErrorModel> m = model(ErrorKindNotice, {{ViewResultOk, "Ok"}});
        m->linkText = c.linkText;
        m->link = c.link;
        view.setModel(m);
        EXPECT_EQ(childNamed<QLabel>(view, "linkText")->text(), c.shown ? c.linkText : QString());
        EXPECT_EQ(childNamed<QLabel>(view, "link")->text(), c.shown ? c.link : QString());
    }
}

TEST(ErrorHandlerViewTest, OutsideValuesShowAsTextAndOnlyTheLinkGoesToTheOpener) {
    RecordingLogScope logger;
    RegisteredDesktop desktop;
    ErrorHandlerView view;
    boost::shared_ptr<ErrorModel> m = model(ErrorKindNotice, {{ViewResultOk, "Ok"}});
    const QString packageName = QStringLiteral("<a href=\"file:///etc/passwd\">Maps</a>");
    m->description = QStringLiteral("The installation of the product \"%1\" was not executed properly.").arg(packageName);
    m->link = QStringLiteral("<a href=\"https://www.zorivan.com/lorix\">https://www.zorivan.com/lorix</a>");
    m->linkText = QStringLiteral("Link:");
    view.setModel(m);
    for (const char* name : {"headline", "description", "solution", "linkText"})
        EXPECT_EQ(childNamed<QLabel>(view, name)->textFormat(), Qt::PlainText) << name;
    EXPECT_TRUE(childNamed<QLabel>(view, "description")->text().contains(packageName));
    EXPECT_FALSE(childNamed<QLabel>(view, "link")->openExternalLinks());
    Q_EMIT childNamed<QLabel>(view, "link")->linkActivated(QStringLiteral("https://www.zorivan.com/lorix"));
    ASSERT_EQ(desktop.opened().size(), 1);
    EXPECT_EQ(desktop.opened().front(), QUrl(QStringLiteral("https://www.zorivan.com/lorix")));
    EXPECT_TRUE(childNamed<QLabel>(view, "infoIcon")->isVisibleTo(&view));
    EXPECT_FALSE(childNamed<QLabel>(view, "errorIcon")->isVisibleTo(&view));
}

TEST(ErrorHandlerViewTest, AWordTooWideForTheLabelGetsOneBreak) {
    QLabel label;
    label.setFixedWidth(434);
    const int average = label.fontMetrics().averageCharWidth();
    const int fits = (434 + average - 1) / average; // the shortest word that reaches the width
    const QString longWord(fits, QLatin1Char('x'));
    const QString shorterWord(fits - 1, QLatin1Char('y'));

    QString text = QStringLiteral("ab ") + longWord + QStringLiteral(" cd ") + shorterWord;
    ErrorHandlerView::wrapLongWords(label, text);
    const QString expected = QStringLiteral("ab ") + longWord.left(434 / (average + 1)) + QLatin1Char('\n') +
                             longWord.mid(434 / (average + 1)) + QStringLiteral(" cd ") + shorterWord;
    EXPECT_EQ(text, expected);

    // The same word twice: each occurrence gets its own break.
    QString twice = longWord + QLatin1Char(' ') + longWord;
    ErrorHandlerView::wrapLongWords(label, twice);
    EXPECT_EQ(twice.count(QLatin1Char('\n')), 2);
    EXPECT_NE(twice.indexOf(QLatin1Char('\n')), twice.lastIndexOf(QLatin1Char('\n')));

    // A value set apart from the sentence is broken as a word, and stands apart on both lines.
    QString value = QStringLiteral("ab ") + isolatedText(longWord);
    ErrorHandlerView::wrapLongWords(label, value);
    const int before = 434 / (average + 1) - 1; // the isolate's beginning counts as a character
    EXPECT_EQ(value, QStringLiteral("ab ") + isolatedText(longWord.left(before)) + QLatin1Char('\n') +
                         isolatedText(longWord.mid(before)));

    // The dialog's own labels are 434 pixels wide before it is first shown.
    ErrorHandlerView view;
    EXPECT_EQ(childNamed<QLabel>(view, "description")->width(), 434);
}

// A value that would reverse or move what follows it (an override or an isolate it never closes) leaves
// the dialog's own words where they stand: laid out as the description label lays out its line, left to
// right, every character of the catalogue's sentence begins right of the one before it.
TEST(ErrorHandlerViewTest, AValuesDirectionControlsLeaveTheSentencesWordsInTheirOrder) {
    const struct {
        const char* what;
        const char* value;
    } rows[] = {
        {"a right-to-left override never closed", "Holiday\u202E"},
        {"a right-to-left isolate left open", "\u2067Holiday"},
        {"a right-to-left embedding and a stray end of an isolate", "\u2069\u202BHoliday"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        boost::shared_ptr<ErrorCode> code = makeErrorCode(QStringLiteral("CG2033"));
        code->parameters = {{QStringLiteral("backupName"), QString::fromUtf8(row.value)},
                            {QStringLiteral("startDate"), QStringLiteral("2026-12-16")}};
        ErrorHandlerView view;
        view.setModel(ErrorDataReader().getErrorModel(code));
        const QLabel* description = childNamed<QLabel>(view, "description");
        const QString text = description->text();
        ASSERT_TRUE(text.startsWith(QStringLiteral("The restore of the backup"))) << text.toStdString();

        QTextLayout layout(text, description->font());
        QTextOption option;
        option.setTextDirection(Qt::LeftToRight);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(100000);
        layout.endLayout();
        ASSERT_EQ(layout.lineCount(), 1);
        // The characters of the sentence itself: those outside the values' isolates.
        qreal last = -1;
        int isolates = 0;
        for (int i = 0; i < text.size(); ++i) {
            if (text.at(i) == QChar(0x2068)) {
                ++isolates;
                continue;
            }
            if (text.at(i) == QChar(0x2069)) {
                --isolates;
                continue;
            }
            if (isolates > 0)
                continue;
            const qreal x = line.cursorToX(i);
            EXPECT_GT(x, last) << "character " << i << " of " << text.toStdString();
            last = x;
        }
    }
}
