// The error dialog: what it shows of a model, where its buttons stand, and how it ends.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTimer>

#include "gui/core/IsolatedText.h"
#include "gui/errors/ErrorDataReader.h"
#include "gui/errors/LinkOpener.h"
#include "gui/views/common/ErrorHandlerView.h"
#include "tests/support/gui/DesktopDouble.h"
#include "tests/support/gui/RecordingGuiLogger.h"
#include "tests/support/gui/WholeCharacters.h"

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
    m->description =
        QStringLiteral("The installation of the product \"%1\" was not executed properly.").arg(packageName);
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

namespace {
// The widest line of the text as a label of this width and font lays it out (breaking at words only).
qreal widestLine(const QString& text, const QFont& font, int width) {
    QString laidOut = text;
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laidOut, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    qreal widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return widest;
}

// Each of the window's texts stands whole, breaks no character, lines no wider than its label and above the
// buttons.
void expectTextsWholeAboveTheButtons(ErrorHandlerView& view) {
    const QPushButton* ok = childNamed<QPushButton>(view, "ok");
    const int buttonsTop = ok->mapTo(&view, QPoint()).y();
    for (const char* name : {"headline", "description", "solution"}) {
        const QLabel* label = childNamed<QLabel>(view, name);
        EXPECT_FALSE(partsACharacter(label->text())) << name;
        EXPECT_LE(widestLine(label->text(), label->font(), label->width()), label->width()) << name;
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << name;
        EXPECT_LE(label->mapTo(&view, QPoint(0, label->height())).y(), buttonsTop) << name;
    }
}

const QString kSmile = QString::fromUtf8("\xF0\x9F\x98\x80");                // one character, two units
const QString kBoldA = QString::fromUtf8("\xF0\x9D\x90\x80");                // a letter, two units
const QString kFlag = QString::fromUtf8("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"); // one character, two code points
} // namespace

// A word wider than the label is broken into pieces as wide as the label at most, each break between two
// characters as the user counts them: never inside a pair of units, a letter and its accent, or a flag.
TEST(ErrorHandlerViewTest, AWordTooWideForTheLabelIsBrokenIntoPiecesThatFitBetweenCharacters) {
    QLabel label;
    label.setFixedWidth(434);
    const QString shorterWord(20, QLatin1Char('y'));
    const struct {
        const char* what;
        QString text;
    } rows[] = {
        {"letters",
         QStringLiteral("ab ") + QString(600, QLatin1Char('x')) + QStringLiteral(" cd ") + shorterWord},
        {"the same word twice",
         QString(100, QLatin1Char('x')) + QLatin1Char(' ') + QString(100, QLatin1Char('x'))},
        {"letters outside the first plane", kBoldA.repeated(300)},
        {"letters and their accents", QStringLiteral("e\u0301").repeated(300)},
        {"pictographs outside the first plane", kSmile.repeated(300)},
        {"flags", kFlag.repeated(200)},
        {"a value set apart from the sentence",
         QStringLiteral("ab ") + isolatedText(QString(600, QLatin1Char('x')))},
        {"a value set apart, of pairs of units", QStringLiteral("ab ") + isolatedText(kBoldA.repeated(300))},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QString text = row.text;
        ErrorHandlerView::wrapLongWords(label, text);
        EXPECT_LE(widestLine(text, label.font(), 434), 434) << text.toStdString();
        EXPECT_FALSE(partsACharacter(text));
        // Nothing but the breaks was added (a value's isolate ends before a break and begins again after it).
        const QStringList pieces = text.split(QRegularExpression(QStringLiteral("\u2069\n\u2068|\n")));
        EXPECT_EQ(pieces.join(QString()), row.text);
        EXPECT_GT(pieces.size(), 1);
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, row.text);
        qsizetype at = 0;
        for (const QString& piece : pieces) {
            characters.setPosition(at);
            EXPECT_TRUE(characters.isAtBoundary()) << "a break at " << at;
            at += piece.size();
        }
        // A word that fits is not broken (the rest of the sentence may begin a line, after the last line
        // of a word too wide for the label); the line before a word too wide for the label ends there, as a
        // paragraph's last line, rather than being spread over the label's width.
        if (row.text.contains(shorterWord)) {
            EXPECT_TRUE(text.endsWith(QStringLiteral("cd ") + shorterWord)) << text.toStdString();
        }
        if (row.text.startsWith(QStringLiteral("ab "))) {
            EXPECT_TRUE(text.startsWith(QStringLiteral("ab \n"))) << text.toStdString();
        }
    }
    // Each piece of a value broken apart stands apart from the sentence.
    QString value = QStringLiteral("ab ") + isolatedText(QString(600, QLatin1Char('x')));
    ErrorHandlerView::wrapLongWords(label, value);
    for (const QString& line : value.split(QLatin1Char('\n')).mid(1))
        EXPECT_TRUE(line.startsWith(QChar(0x2068)) && line.endsWith(QChar(0x2069))) << line.toStdString();

    // The dialog's own labels are 434 pixels wide before it is first shown.
    ErrorHandlerView view;
    EXPECT_EQ(childNamed<QLabel>(view, "description")->width(), 434);
}

// The labels justify their lines: a line the label spreads over its width shows its words far apart, and
// one without a space letter by letter. A word too wide for the label, in any script (a path, a name
// shortened in its middle, whose slashes and ellipsis are places the label may break a line at, a name of
// pictographs or ideographs, each of which is such a place) takes lines of its own, each ended, after a line
// that ends before it, and the rest of the sentence, which does not fit beside its last line, begins a line
// too: the label shows every line of such a text as it would left aligned.
TEST(ErrorHandlerViewTest, AWordTooWideForTheLabelIsNotSpreadOverItNorIsTheLineBeforeIt) {
    ErrorHandlerView view;
    auto* description = childNamed<QLabel>(view, "description");
    ASSERT_EQ(description->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
    const QString values[] = {
        QStringLiteral("C:/Users/Someone/Documents/").repeated(6) + QStringLiteral("Tripgnp.exe"),
        // Each half fits.
        QStringLiteral("Trip") + QStringLiteral("gnp").repeated(12) + QChar(0x2026) +
            QStringLiteral("gnp").repeated(10) + QStringLiteral(".exe"),
        QString(100, QLatin1Char('x')),
        // A short word, then pictographs, Hangul or ideographs: each character a place to break at.
        QStringLiteral("Trip") + kSmile.repeated(60),
        QStringLiteral("Trip ") + kSmile.repeated(60),
        QStringLiteral("Trip") + QString(60, QChar(0xC5EC)),
        QStringLiteral("Trip") + QString(60, QChar(0x5730)),
    };
    for (const QString& value : values) {
        SCOPED_TRACE(value.toStdString());
        boost::shared_ptr<ErrorModel> m = model(ErrorKindError, {{ViewResultOk, "Ok"}});
        m->description = QStringLiteral("The restore of the backup \"%1\" on %2 was not finished correctly.")
                             .arg(isolatedText(value), isolatedText(QStringLiteral("2026-12-16T09:21:08")));
        view.setModel(m);
        description->resize(description->width(), description->heightForWidth(description->width()));
        const QImage justified = description->grab().toImage();
        description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        const QImage leftAligned = description->grab().toImage();
        description->setAlignment(Qt::AlignJustify | Qt::AlignTop);
        EXPECT_GT(description->text().count(QLatin1Char('\n')), 1) << description->text().toStdString();
        EXPECT_TRUE(justified == leftAligned) << description->text().toStdString();
    }
}

// Whatever the values a record, a device or a server gives, the window shows the catalogue's sentence to
// its end, every line within the label's width, every label at its whole height above the buttons.
TEST(ErrorHandlerViewTest, TheProgramsSentenceStaysInSightWhateverTheValues) {
    const struct {
        const char* what;
        QString value;
    } values[] = {
        {"one long word", QString(4096, QLatin1Char('x'))},
        {"a long name with spaces", QStringLiteral("Holiday ").repeated(512)},
        {"more than the cap", QString(10000, QLatin1Char('x'))},
        {"many lines", QStringLiteral("line\n").repeated(819)},
        {"many empty lines", QString(4096, QLatin1Char('\n'))},
        {"characters outside the first plane", kSmile.repeated(2048)},
        {"the same on many lines", (kSmile + QLatin1Char('\n')).repeated(1365)},
        {"letters and their accents", QStringLiteral("e\u0301").repeated(2048)},
        {"letters outside the first plane", kBoldA.repeated(2048)},
        {"ideographs", QString(4096, QChar(0x5730))},
        {"right to left", QStringLiteral("\u05D0\u05D1 ").repeated(1365)},
    };
    struct Window {
        const char* code;
        std::vector<const char*> filled; // the values the row's value goes into
        ErrorParameters others;
        const char* descriptionEnd;
        const char* solutionEnd;
    };
    const Window windows[] = {
        {"CG2033",
         {"backupName", "startDate"},
         {},
         " was not finished correctly.",
         "Please repeat the restore of the backup."},
        {"CG2032", {"packageName"}, {}, "\" was not executed properly.", "."},
        {"CG2031", {"REGISTRATION_NAME", "UPGRADED_REGISTRATION_NAME"}, {}, ".", "Your ZORIVAN Lorix Team"},
        {"CB1271",
         {"DRIVENAMEINT", "DRIVENAMEEXT"},
         {{"AVAILABLESPACEINT", "10"},
          {"NEEDEDSPACEINT", "30"},
          {"MISSINGSPACEINT", "20"},
          {"AVAILABLESPACEEXT", "20"},
          {"NEEDEDSPACEEXT", "40"},
          {"MISSINGSPACEEXT", "20"}},
         " MB",
         "You can download them again later."},
        {"CB1094", {"FILE"}, {}, nullptr, "It is advisable to do a check disk."},
        {"CB1094",
         {"FILE", "CHANGED"},
         {},
         "Your device is not fully restored.",
         "while it is being restored."},
    };
    ErrorDataReader reader;
    for (const Window& window : windows) {
        for (const auto& value : values) {
            SCOPED_TRACE(std::string(window.code) + " " + window.filled.back() + ": " + value.what);
            boost::shared_ptr<ErrorCode> code = makeErrorCode(QLatin1String(window.code));
            code->parameters = window.others;
            for (const char* name : window.filled)
                code->parameters[QLatin1String(name)] = value.value;
            ErrorHandlerView view;
            view.setModel(reader.getErrorModel(code));
            view.show();
            QCoreApplication::processEvents();
            auto* description = childNamed<QLabel>(view, "description");
            auto* solution = childNamed<QLabel>(view, "solution");
            // The sentence's end, whatever lines it was broken into.
            if (window.descriptionEnd) {
                EXPECT_TRUE(QString(description->text())
                                .remove(QLatin1Char('\n'))
                                .endsWith(QString::fromUtf8(window.descriptionEnd)))
                    << description->text().right(200).toStdString();
            }
            EXPECT_TRUE(QString(solution->text())
                            .remove(QLatin1Char('\n'))
                            .endsWith(QString::fromUtf8(window.solutionEnd)))
                << solution->text().right(200).toStdString();
            expectTextsWholeAboveTheButtons(view);
        }
    }
}

// Every window of the catalogue, each value from outside it names at its worst, and a file named: the
// texts stand whole above the buttons. The amounts of a space shortage are the program's own figures.
TEST(ErrorHandlerViewTest, EveryWindowOfTheCatalogueKeepsItsWordsAboveTheButtons) {
    const QString worst[] = {QString(4096, QLatin1Char('x')), QStringLiteral("line\n").repeated(800),
                             kSmile.repeated(2048), QString(4096, QChar(0x5730))};
    static const QRegularExpression placeholder(QStringLiteral("\\[([A-Za-z_]+)\\]"));
    static const QRegularExpression figure(QStringLiteral("^(AVAILABLE|NEEDED|MISSING)SPACE(INT|EXT)$"));
    ErrorDataReader reader;
    for (const QString& code : reader.codes()) {
        const boost::shared_ptr<ErrorModel> entry = reader.getErrorModel(makeErrorCode(code));
        if (entry->kind == ErrorKindStatusOnly)
            continue;
        QStringList names{QStringLiteral("FILE")};
        for (const QString& text : {entry->header, entry->description, entry->solution}) {
            for (auto found = placeholder.globalMatch(text); found.hasNext();)
                names << found.next().captured(1);
        }
        for (const QString& value : worst) {
            SCOPED_TRACE(code.toStdString() + " " + value.left(8).toStdString());
            boost::shared_ptr<ErrorCode> error = makeErrorCode(code);
            for (const QString& name : names)
                error->parameters[name] =
                    figure.match(name).hasMatch() ? QStringLiteral("1234567.89") : value;
            ErrorHandlerView view;
            view.setModel(reader.getErrorModel(error));
            view.show();
            QCoreApplication::processEvents();
            int buttonsTop = view.height();
            for (const QPushButton* button : view.findChildren<QPushButton*>()) {
                if (button->isVisible())
                    buttonsTop = std::min(buttonsTop, button->mapTo(&view, QPoint()).y());
            }
            for (const char* name : {"headline", "description", "solution", "linkText", "link"}) {
                const QLabel* label = childNamed<QLabel>(view, name);
                if (label->text().isEmpty())
                    continue;
                EXPECT_GE(label->height(), label->heightForWidth(label->width())) << name;
                EXPECT_LE(label->mapTo(&view, QPoint(0, label->height())).y(), buttonsTop) << name;
            }
        }
    }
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

// A name a backup refuses is shown whole, as long as a file system lets a name be, and broken over lines
// between its characters where it is wider than the label: the user sees where the refused character stands
// in it, and the window's words and buttons stay in sight.
TEST(ErrorHandlerViewTest, ARefusedNameIsShownWholeOverAsManyLinesAsItNeeds) {
    const QString tab(QChar(0x2409));
    const struct {
        const char* what;
        QString name;
    } rows[] = {
        {"245 letters", QString(120, QLatin1Char('A')) + tab + QString(120, QLatin1Char('B')) + ".kml"},
        {"255 wide letters", QString(127, QLatin1Char('W')) + tab + QString(127, QLatin1Char('M'))},
        {"81 ideographs", QString(40, QChar(0x5730)) + tab + QString(41, QChar(0x5730))},
        {"63 pictographs", kSmile.repeated(31) + tab + kSmile.repeated(32)},
        {"letters and their accents", QStringLiteral("e\u0301").repeated(84) + tab},
    };
    static const QRegularExpression lineBreak(QStringLiteral("\u2069\n\u2068|\n"));
    ErrorDataReader reader;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QString path = QStringLiteral("E:/ZORIVAN/Tracks/") + row.name;
        boost::shared_ptr<ErrorCode> code = makeErrorCode(QStringLiteral("CB1067"));
        code->parameters = {{QStringLiteral("FILE"), path},
                            {QStringLiteral("NAME_REFUSED"), path},
                            {QStringLiteral("REFUSED_PART"), row.name},
                            {QStringLiteral("REFUSED_CHARACTER"), QStringLiteral("9")}};
        ErrorHandlerView view;
        view.setModel(reader.getErrorModel(code));
        view.show();
        QCoreApplication::processEvents();
        const QString quoted = QLatin1Char('"') + isolatedText(row.name) + QLatin1Char('"');
        for (const char* name : {"description", "solution"}) {
            const QLabel* label = childNamed<QLabel>(view, name);
            EXPECT_TRUE(QString(label->text()).replace(lineBreak, QString()).contains(quoted))
                << name << "\n"
                << label->text().toStdString();
        }
        expectTextsWholeAboveTheButtons(view);
    }
}
