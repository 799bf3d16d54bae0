// The account web page's own dialogs and its file chooser, through a real page of the stand-in server:
// the page's alert, confirm and prompt reach the user in a dialog of the window titled with the page's
// origin, and the page gets the user's answer; every question gets a window, however soon after the last
// answer it comes, and from a document's second dialog on the user may stop its dialogs, so a loop of
// them ends there; the question whether to leave a page is answered Leave. The file chooser opens for
// the user's own click, Enter or Space on a file field and is refused to the page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QTimer>
#include <QTranslator>
#include <QWebEngineView>
#include <deque>
#include <functional>
#include <memory>

#include "gui/controllers/login/AccountWebPage.h"
#include "gui/core/BoundedText.h"
#include "gui/views/common/PageDialogView.h"
#include "tests/support/gui/AccountServerFixture.h"
#include "tests/support/gui/RecordingGuiLogger.h"
#include "tests/support/gui/WebClick.h"
#include "tests/support/gui/WorkAreaDouble.h"

namespace ZorivanLorix {
namespace {

const char* const kAskPage =
    "<!DOCTYPE html><html><head><title>ask</title>"
    "<style>body{margin:0} .row{display:block;width:300px;height:40px;margin:0}</style>"
    "</head><body>"
    "<input id='file' type='file' class='row'>"
    "<label id='label' for='file' class='row'>choose a file</label>"
    "<p id='text' class='row'>plain text</p>"
    "<script>document.getElementById('file').onchange = function () {"
    " window.chosen = this.files.length ? this.files[0].name : ''; };</script>"
    "</body></html>";
// The page's address carries the account, as the shop's does.
const char* const kAskAddress = "/files/ask.html?email=a%40b.c&password=s3cret";

// A page of the site that asks as it loads, and keeps the answers of its loads for the session.
const char* const kAsksAtLoadPage =
    "<!DOCTYPE html><html><head><title>again</title>"
    "<style>body{margin:0} .row{display:block;width:300px;height:40px;margin:0}</style>"
    "</head><body>"
    "<a id='link' class='row' href='again.html'>again</a>"
    "<p id='text' class='row'>plain text</p>"
    "<form id='form' action='again.html'><input name='sent' value='1'></form>"
    "<script>sessionStorage.answers = (sessionStorage.answers || '') +"
    " String(confirm('Your session has ended. Continue?')) + ' ';</script>"
    "</body></html>";
const char* const kRefreshPage =
    "<!DOCTYPE html><html><head><meta http-equiv='refresh' content='0; url=again.html'></head>"
    "<body>refresh</body></html>";
// A page that asks once it loaded and reloads itself after the answer, six times.
const char* const kLoopPage = "<!DOCTYPE html><html><head><title>loop</title></head><body><script>"
                              "window.onload = function () { setTimeout(function () {"
                              " var n = Number(sessionStorage.loops || 0) + 1; sessionStorage.loops = n;"
                              " alert('Your session has ended (' + n + ')');"
                              " if (n < 6) location.reload(); else document.title = 'asked ' + n; }, 0); };"
                              "</script></body></html>";

const QString kNotShown = QStringLiteral("Dialog of the page not shown");
const QString kChooserRefused = QStringLiteral("File chooser of the page refused");

// What the user does with a page's dialog.
struct Reply {
    bool ok = true;
    QString typed; // a prompt's answer, typed over what the field holds; empty: left as it is
    bool stop = false;
};

// A page's dialog as the user saw it.
struct Seen {
    QString title;
    QString text;
    bool cancel = false; // it offered Cancel
    bool input = false;  // it asked for a text
    QString inputText;
    bool stopOffered = false;
    bool modalToWindow = false;
};

// Answers every page dialog that comes up, as a user would, with the planned replies (then OK).
class DialogUser {
public:
    DialogUser() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start(10);
    }
    std::deque<Reply> planned;
    QList<Seen> seen;
    // Other modal windows that came up (and were closed).
    QStringList others;

private:
    void answer() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        auto* dialog = qobject_cast<PageDialogView*>(modal);
        if (!dialog) {
            others << QString::fromLatin1(modal->metaObject()->className());
            modal->close();
            return;
        }
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        auto* input = dialog->findChild<QLineEdit*>(QStringLiteral("pageDialogInput"));
        auto* stop = dialog->findChild<QCheckBox*>(QStringLiteral("pageDialogStop"));
        Seen shown;
        shown.title = dialog->windowTitle();
        shown.text = dialog->findChild<QTextEdit*>(QStringLiteral("pageDialogText"))->toPlainText();
        shown.cancel = buttons->button(QDialogButtonBox::Cancel)->isVisible();
        shown.input = input->isVisible();
        shown.inputText = input->text();
        shown.stopOffered = stop->isVisible();
        shown.modalToWindow =
            dialog->windowModality() == Qt::WindowModal && dialog->parentWidget() != nullptr;
        seen << shown;
        const Reply reply = planned.empty() ? Reply() : planned.front();
        if (!planned.empty())
            planned.pop_front();
        if (!reply.typed.isEmpty())
            input->setText(reply.typed);
        if (reply.stop && stop->isVisible())
            stop->click();
        buttons->button(reply.ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    }

    QTimer m_timer;
};

class AccountWebPageDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.running());
        ASSERT_TRUE(writePage("ask.html", kAskPage));
        page_ = new AccountWebPage(work, view);
        AccountWebPage::applyViewSettings(*view);
        view->setPage(page_);
        page_->setSiteHost(QStringLiteral("127.0.0.1"));
        window.resize(400, 300);
        view->resize(400, 300);
        window.show();
        ASSERT_TRUE(load(QString::fromLatin1(kAskAddress)));
    }

    bool writePage(const char* name, const char* html) {
        QFile page(server.path(QStringLiteral("files/") + QString::fromLatin1(name)));
        return page.open(QIODevice::WriteOnly) && page.write(html) == qint64(qstrlen(html));
    }

    bool load(const QString& path) {
        QSignalSpy loaded(view, &QWebEngineView::loadFinished);
        view->load(QUrl(server.address(path)));
        return waitFor([&] { return !loaded.isEmpty(); }) && loaded.last().first().toBool() &&
               waitForDrawnFrames(*view);
    }

    // Runs the page's script and returns the value it ended with, as text.
    QString run(const QString& script) {
        auto result = std::make_shared<QVariant>();
        page_->runJavaScript(script, [result](const QVariant& value) { *result = value; });
        if (!waitFor([&] { return result->isValid(); }))
            return QStringLiteral("(no answer)");
        return result->toString();
    }

    int logged(const QString& start) const { return log.countStartingWith(start); }

    // The stand-in's origin as a dialog names it: its port is not http's own.
    QString origin() const { return QStringLiteral("127.0.0.1:%1").arg(server.port()); }

    // Runs the page's script (or the user's act) and waits until a page of that name finished loading.
    bool navigateTo(const QString& name, const std::function<bool()>& act) {
        int finished = 0;
        const QMetaObject::Connection counting =
            QObject::connect(view, &QWebEngineView::loadFinished, [&](bool ok) {
                if (ok && page_->url().fileName() == name)
                    ++finished;
            });
        const bool done = act() && waitFor([&] { return finished > 0; }) && waitForDrawnFrames(*view);
        QObject::disconnect(counting);
        return done;
    }
    bool navigateByScript(const QString& name, const QString& script) {
        return navigateTo(name, [&] {
            page_->runJavaScript(script);
            return true;
        });
    }

    AccountServerFixture server;
    RecordingLogScope log{true};
    WorkAreaDouble work;
    // The window the view lies in, as the program's main window holds the shop's view.
    QWidget window;

public:
    QWebEngineView* view = new QWebEngineView(&window);

protected:
    AccountWebPage* page_ = nullptr;
};

TEST_F(AccountWebPageDialogsTest, ThePagesQuestionsReachTheUserTitledWithItsOriginAndTheAnswersGoBack) {
    DialogUser user;
    const QString longText = QString(100000, QLatin1Char('x'));
    const struct {
        const char* what;
        QString script;
        Reply reply;
        QString result; // what the page's script went on with
        QString text;   // what the dialog showed
        bool cancel;
        bool input;
        QString inputText;
        bool stopOffered;
    } rows[] = {
        {"an alert, its text as plain text", "alert('Hello <b>you</b>\\nsecond line'); 'went on'", Reply(),
         "went on", "Hello <b>you</b>\nsecond line", false, false, "", false},
        {"a question answered OK", "String(confirm('Remove this item?'))", Reply(), "true",
         "Remove this item?", true, false, "", true},
        {"a question answered Cancel", "String(confirm('Remove this item?'))", Reply{false, {}, false},
         "false", "Remove this item?", true, false, "", true},
        {"a prompt answered with a text", "String(prompt('Your name?', 'Anna'))", Reply{true, "Bea", false},
         "Bea", "Your name?", true, true, "Anna", true},
        {"a prompt taken as it stands", "String(prompt('Your name?', 'Anna'))", Reply(), "Anna", "Your name?",
         true, true, "Anna", true},
        {"a prompt cancelled", "String(prompt('Your name?', 'Anna'))", Reply{false, "Bea", false}, "null",
         "Your name?", true, true, "Anna", true},
        {"an alert of a long text, bounded as a server's text is",
         QStringLiteral("alert('x'.repeat(%1)); 'went on'").arg(longText.size()), Reply(), "went on",
         boundedForLayout(longText), false, false, "", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const int before = user.seen.size();
        user.planned = {row.reply};
        EXPECT_EQ(run(row.script), row.result);
        ASSERT_EQ(user.seen.size(), before + 1);
        const Seen& seen = user.seen.last();
        // The host that asks, nothing of the address that carries the account.
        EXPECT_EQ(seen.title, origin());
        EXPECT_TRUE(seen.text == row.text) << seen.text.left(200).toStdString();
        EXPECT_EQ(seen.cancel, row.cancel);
        EXPECT_EQ(seen.input, row.input);
        if (row.input) {
            EXPECT_EQ(seen.inputText, row.inputText);
        }
        EXPECT_EQ(seen.stopOffered, row.stopOffered);
        EXPECT_TRUE(seen.modalToWindow);
    }
    EXPECT_TRUE(user.others.isEmpty()) << user.others.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(logged(kNotShown), 0);
    EXPECT_EQ(logged(QStringLiteral("ZorivanLorix::PageDialogView shown")), int(std::size(rows)));
    for (const QString& entry : log.entries())
        EXPECT_FALSE(entry.contains(QLatin1String("s3cret"))) << entry.toStdString();
}

TEST_F(AccountWebPageDialogsTest, EveryQuestionGetsAWindowTillTheUserStopsThePagesDialogs) {
    DialogUser user;
    // A question and, at once after its answer, an alert: both reach the user, the alert with the offer.
    EXPECT_EQ(
        run(QStringLiteral("var bought = confirm('Buy it?'); alert('Bought: ' + bought); String(bought)")),
        "true");
    ASSERT_EQ(user.seen.size(), 2);
    EXPECT_EQ(user.seen[0].text, "Buy it?");
    EXPECT_FALSE(user.seen[0].stopOffered);
    EXPECT_EQ(user.seen[1].text, "Bought: true");
    EXPECT_TRUE(user.seen[1].stopOffered);
    // A frame's prompt and the page's alerts right after it, each in a window of its own.
    user.planned = {Reply{true, QStringLiteral("Bea"), false}};
    EXPECT_EQ(run(QStringLiteral("var f = document.createElement('iframe'); document.body.appendChild(f);"
                                 "var name = f.contentWindow.prompt('Name?', 'Anna'); alert('Hello ' + name);"
                                 "alert('Goodbye'); name")),
              "Bea");
    ASSERT_EQ(user.seen.size(), 5);
    EXPECT_EQ(user.seen[2].text, "Name?");
    EXPECT_EQ(user.seen[3].text, "Hello Bea");
    EXPECT_EQ(user.seen[4].text, "Goodbye");

    // The user stops the page: the rest of this page's questions are answered without a window.
    user.planned = {Reply{true, {}, true}};
    EXPECT_EQ(run(QStringLiteral("String(confirm('Again?'))")), "true");
    ASSERT_EQ(user.seen.size(), 6);
    EXPECT_EQ(run(QStringLiteral("alert('a'); String(confirm('b')) + String(prompt('c', 'd'))")),
              "falsenull");
    EXPECT_EQ(user.seen.size(), 6);
    // Logged once for the page, with its host only.
    ASSERT_EQ(logged(kNotShown), 1);
    EXPECT_TRUE(log.entries().filter(kNotShown).first().endsWith(
        origin() + QStringLiteral(" asked for an alert, taken as read")))
        << log.entries().filter(kNotShown).first().toStdString();

    // The next page asks afresh, without the offer at its first dialog.
    ASSERT_TRUE(load(QString::fromLatin1(kAskAddress)));
    EXPECT_EQ(run(QStringLiteral("alert('next page'); 'went on'")), "went on");
    ASSERT_EQ(user.seen.size(), 7);
    EXPECT_FALSE(user.seen[6].stopOffered);

    // Nor does a page the user does not see ask (one loading in the background, one the user left).
    window.hide();
    EXPECT_EQ(run(QStringLiteral("String(confirm('Hidden?'))")), "false");
    EXPECT_EQ(user.seen.size(), 7);
    EXPECT_TRUE(user.others.isEmpty()) << user.others.join(QLatin1Char(' ')).toStdString();
    for (const QString& entry : log.entries())
        EXPECT_FALSE(entry.contains(QLatin1String("s3cret"))) << entry.toStdString();
}

// While an error window waits for its answer, as the work area tells, the page's questions are answered
// as ones not shown; once it is answered they reach the user again.
TEST_F(AccountWebPageDialogsTest, WhileAnErrorWindowStandsThePagesQuestionsGetNoWindow) {
    DialogUser user;
    work.errorWindowUp = true;
    EXPECT_EQ(run(QStringLiteral("alert('a'); String(confirm('b')) + String(prompt('c', 'd'))")),
              "falsenull");
    EXPECT_TRUE(user.seen.isEmpty());
    EXPECT_EQ(logged(kNotShown), 1);

    work.errorWindowUp = false;
    EXPECT_EQ(run(QStringLiteral("String(confirm('Buy it?'))")), "true");
    ASSERT_EQ(user.seen.size(), 1);
    EXPECT_EQ(user.seen[0].text, "Buy it?");
    EXPECT_TRUE(user.others.isEmpty()) << user.others.join(QLatin1Char(' ')).toStdString();
}

TEST_F(AccountWebPageDialogsTest, ALoopOfAlertsEndsWhenTheUserStopsItFromItsSecondDialog) {
    DialogUser user;
    user.planned = {Reply(), Reply{true, {}, true}};
    EXPECT_EQ(run(QStringLiteral("for (var i = 0; i < 100; ++i) alert(i); 'after a hundred'")),
              "after a hundred");
    ASSERT_EQ(user.seen.size(), 2);
    EXPECT_FALSE(user.seen[0].stopOffered);
    EXPECT_TRUE(user.seen[1].stopOffered);
    EXPECT_EQ(logged(kNotShown), 1);
}

TEST_F(AccountWebPageDialogsTest, TheQuestionWhetherToLeaveAPageIsAnsweredLeave) {
    DialogUser user;
    // The user's click (once the page has seen it) gives the page what it needs to ask whether to leave.
    ASSERT_TRUE(runScriptAndWait(
        *view,
        QStringLiteral(
            "window.onbeforeunload = function (e) { e.preventDefault(); e.returnValue = 'stay';"
            " return 'stay'; }; document.addEventListener('click', function () { window.seen = 1; })")));
    ASSERT_TRUE(clickElement(*view, QStringLiteral("text")));
    ASSERT_TRUE(waitFor([&] { return run(QStringLiteral("String(window.seen === 1)")) == "true"; }));
    QSignalSpy loaded(view, &QWebEngineView::loadFinished);
    view->load(QUrl(server.address(QStringLiteral("/files/ask.html"))));
    EXPECT_TRUE(waitFor([&] { return !loaded.isEmpty() && page_->url().query().isEmpty(); }));
    EXPECT_TRUE(user.seen.isEmpty());
    EXPECT_TRUE(user.others.isEmpty()) << user.others.join(QLatin1Char(' ')).toStdString();
    const QStringList dialogs = log.entries().filter(kNotShown);
    ASSERT_EQ(dialogs.size(), 1) << dialogs.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(dialogs[0].endsWith(
        origin() + QStringLiteral(" asked for the question whether to leave the page, answered Leave")))
        << dialogs[0].toStdString();
}

// The program's English texts while it lives.
class EnglishTexts {
public:
    EnglishTexts() { m_loaded = m_english.load(QStringLiteral(LORIX_BUILD_DIR "/share/Lorix/lang/1.qm")); }
    ~EnglishTexts() { QCoreApplication::removeTranslator(&m_english); }
    bool install() { return m_loaded && QCoreApplication::installTranslator(&m_english); }

private:
    QTranslator m_english;
    bool m_loaded = false;
};

TEST_F(AccountWebPageDialogsTest, AFrameWithoutAnAddressAsksUnderTheHostOfThePageTheUserOpened) {
    EnglishTexts english;
    ASSERT_TRUE(english.install());
    DialogUser user;
    const QString withoutAddress = origin() + QStringLiteral(" (a part of the page without an address)");
    // The title sets the host apart from the words around it; the log names it as it is.
    const QString titleWithoutAddress =
        QChar(0x2068) + origin() + QChar(0x2069) + QStringLiteral(" (a part of the page without an address)");
    // Each makes a frame of the page that asks.
    const QString frameMaker = QStringLiteral(
        "function frame(attributes) { var f = document.createElement('iframe');"
        " for (var name in attributes) f.setAttribute(name, attributes[name]);"
        " document.body.appendChild(f); return f; }"
        "function blob(text) { return URL.createObjectURL(new Blob([text], {type: 'text/html'})); }");
    const struct {
        const char* what;
        QString script;
        QString title;
    } rows[] = {
        {"a hidden sandboxed data: frame asks for the password",
         "frame({style: 'display:none', sandbox: 'allow-scripts allow-modals', src: \"data:text/html,"
         "<script>prompt('Your session has ended. Enter your password:')</script>\"})",
         titleWithoutAddress},
        {"a data: frame", "frame({src: \"data:text/html,<script>alert('data')</script>\"})",
         titleWithoutAddress},
        {"a sandboxed frame of the page's own text",
         "frame({sandbox: 'allow-scripts allow-modals', srcdoc: \"<script>alert('srcdoc')</script>\"})",
         titleWithoutAddress},
        {"a sandboxed blob: frame",
         "frame({sandbox: 'allow-scripts allow-modals', src: blob(\"<script>alert('blob')</script>\")})",
         titleWithoutAddress},
        {"a blob: frame of the page, which has the page's host",
         "frame({src: blob(\"<script>alert('blob')</script>\")})", origin()},
        {"an about:blank frame the page asks through, which has the page's host",
         "frame({}).contentWindow.alert('about:blank')", origin()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const int before = user.seen.size();
        run(frameMaker + row.script + QStringLiteral("; 'made'"));
        ASSERT_TRUE(waitFor([&] { return user.seen.size() == before + 1; }));
        EXPECT_EQ(user.seen.last().title.toStdString(), row.title.toStdString());
    }
    // A frame's dialog answered without a window is logged under the same name.
    window.hide();
    run(frameMaker + QStringLiteral("frame({src: \"data:text/html,<script>alert('hidden')</script>\"})"));
    ASSERT_TRUE(waitFor([&] { return logged(kNotShown) == 1; }));
    EXPECT_TRUE(log.entries().filter(kNotShown).first().endsWith(
        withoutAddress + QStringLiteral(" asked for an alert, taken as read")))
        << log.entries().filter(kNotShown).first().toStdString();
    EXPECT_EQ(user.seen.size(), int(std::size(rows)));
}

TEST_F(AccountWebPageDialogsTest, AFrameOfAnotherHostAsksUnderThatHostNeverUnderThePage) {
    DialogUser user;
    ASSERT_TRUE(
        writePage("frame.html", "<!DOCTYPE html><html><body><script>alert('frame')</script></body></html>"));
    // Every name below "localhost" is this machine to the engine, which loads the stand-in's page there.
    const struct {
        const char* what;
        QString host;
        QString title;
    } rows[] = {
        {"a host the address parser refuses and the engine loads", QStringLiteral("shop-.localhost"),
         QStringLiteral("shop-.localhost:%1")},
        {"a host of a dotless i, which reads as an i", QStringLiteral("shop.zor\u0131van.localhost"),
         QStringLiteral("shop.xn--zorvan-r9a.localhost:%1")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const int before = user.seen.size();
        run(QStringLiteral(
                "var f = document.createElement('iframe'); f.src = 'http://%1:%2/files/frame.html';"
                " document.body.appendChild(f); 'made'")
                .arg(row.host)
                .arg(server.port()));
        ASSERT_TRUE(waitFor([&] { return user.seen.size() == before + 1; }));
        EXPECT_EQ(user.seen.last().text, "frame");
        EXPECT_EQ(user.seen.last().title.toStdString(), row.title.arg(server.port()).toStdString());
    }
    EXPECT_TRUE(user.others.isEmpty()) << user.others.join(QLatin1Char(' ')).toStdString();
}

TEST_F(AccountWebPageDialogsTest, OnceStoppedThePagesOwnNavigationsShowNoWindowTillTheUserNavigates) {
    ASSERT_TRUE(writePage("again.html", kAsksAtLoadPage));
    ASSERT_TRUE(writePage("refresh.html", kRefreshPage));
    DialogUser user;
    user.planned = {Reply(), Reply{true, {}, true}};
    ASSERT_TRUE(load(QStringLiteral("/files/again.html")));
    EXPECT_EQ(run(QStringLiteral("String(confirm('And now?'))")), "true");
    ASSERT_EQ(user.seen.size(), 2);
    ASSERT_TRUE(user.seen[1].stopOffered);
    QString answers = QStringLiteral("true ");
    ASSERT_EQ(run(QStringLiteral("sessionStorage.answers")), answers);

    const struct {
        const char* what;
        QString script;
        bool atUsersClick; // the page runs it at the user's click on its text, not on a link
    } rows[] = {
        {"the page reloads itself", "location.reload()", false},
        {"the page reloads itself through its history", "history.go(0)", false},
        {"the page goes to a page of the site", "location.href = 'again.html'", false},
        {"the page replaces its address", "location.replace('again.html')", false},
        {"the page sends its form", "document.getElementById('form').submit()", false},
        {"the page steps back in its history", "history.back()", false},
        {"the page opens a page of the site in its own window", "window.open('again.html', '_self')", false},
        {"the page's refresh leads back", "location.href = 'refresh.html'", false},
        {"the page clicks its link", "document.getElementById('link').click()", false},
        {"the page goes to a page of the site at the user's click on its text",
         "document.getElementById('text').onclick = function () { location.href = 'again.html'; }", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.atUsersClick) {
            ASSERT_TRUE(runScriptAndWait(*view, row.script));
            ASSERT_TRUE(navigateTo(QStringLiteral("again.html"),
                                   [this] { return clickElement(*view, QStringLiteral("text")); }));
        } else {
            ASSERT_TRUE(navigateByScript(QStringLiteral("again.html"), row.script));
        }
        answers += QStringLiteral("false ");
        EXPECT_EQ(run(QStringLiteral("sessionStorage.answers")).toStdString(), answers.toStdString());
        EXPECT_EQ(user.seen.size(), 2);
    }
    EXPECT_EQ(logged(kNotShown), 1);

    // The user's click on a link of the page opens a page that asks afresh.
    user.planned = {Reply(), Reply{true, {}, true}};
    ASSERT_TRUE(navigateTo(QStringLiteral("again.html"),
                           [this] { return clickElement(*view, QStringLiteral("link")); }));
    ASSERT_EQ(user.seen.size(), 3);
    EXPECT_FALSE(user.seen[2].stopOffered);
    EXPECT_EQ(run(QStringLiteral("String(confirm('And now?'))")), "true");
    ASSERT_EQ(user.seen.size(), 4);
    // And so does the page the program opens at the user's choice in its menu.
    ASSERT_TRUE(navigateByScript(QStringLiteral("again.html"), QStringLiteral("location.reload()")));
    EXPECT_EQ(user.seen.size(), 4);
    ASSERT_TRUE(load(QStringLiteral("/files/again.html")));
    ASSERT_EQ(user.seen.size(), 5);
    EXPECT_FALSE(user.seen[4].stopOffered);
    EXPECT_TRUE(user.others.isEmpty()) << user.others.join(QLatin1Char(' ')).toStdString();
}

TEST_F(AccountWebPageDialogsTest, APageThatReloadsItselfAndAsksAgainShowsNoWindowAfterTheStop) {
    ASSERT_TRUE(writePage("loop.html", kLoopPage));
    DialogUser user;
    // The user stops the page at its second question.
    user.planned = {Reply(), Reply{true, {}, true}};
    view->load(QUrl(server.address(QStringLiteral("/files/loop.html"))));
    ASSERT_TRUE(waitFor([&] { return page_->title() == QLatin1String("asked 6"); }));
    ASSERT_EQ(user.seen.size(), 2);
    EXPECT_FALSE(user.seen[0].stopOffered);
    EXPECT_TRUE(user.seen[1].stopOffered);
    EXPECT_EQ(logged(kNotShown), 1);
}

// Chooses the file in every file chooser that comes up, as a user would.
class ChooserUser {
public:
    explicit ChooserUser(const QString& file) : m_file(file) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            ++shown;
            // Typed as the user types it: selectFile leaves the name field alone once it has the focus,
            // which the dialog gives it as it shows.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (name)
                name->setText(m_file);
            else
                dialog->selectFile(m_file);
            static_cast<QDialog*>(dialog)->accept();
        });
        m_timer.start(10);
    }
    int shown = 0;

private:
    QString m_file;
    QTimer m_timer;
};

TEST_F(AccountWebPageDialogsTest, TheFileChooserOpensForTheUsersOwnClickOnlyAndItsChoiceGoesToThePage) {
    const QString file = server.path(QStringLiteral("chosen.txt"));
    {
        QFile chosen(file);
        ASSERT_TRUE(chosen.open(QIODevice::WriteOnly));
        chosen.write("chosen");
    }
    ChooserUser user(file);
    const struct {
        const char* what;
        QString setUp; // a script run before the user acts
        std::function<bool(AccountWebPageDialogsTest&)> act;
        bool opens;
    } rows[] = {
        {"the user clicks the file field",
         {},
         [](AccountWebPageDialogsTest& t) { return clickElement(*t.view, "file"); },
         true},
        {"the user clicks the field's label",
         {},
         [](AccountWebPageDialogsTest& t) { return clickElement(*t.view, "label"); },
         true},
        {"the user presses Space on the field",
         {},
         [](AccountWebPageDialogsTest& t) { return pressKeyOn(*t.view, "file", Qt::Key_Space); },
         true},
        {"the user presses Enter on the field",
         {},
         [](AccountWebPageDialogsTest& t) { return pressKeyOn(*t.view, "file", Qt::Key_Return); },
         true},
        {"the page clicks the field's label at the user's click on its text",
         "document.getElementById('text').onclick = function () { document.getElementById('label').click(); "
         "}",
         [](AccountWebPageDialogsTest& t) { return clickElement(*t.view, "text"); }, false},
        {"the page shows the field's chooser at the user's click on its text",
         "document.getElementById('text').onclick = function () { "
         "document.getElementById('file').showPicker(); }",
         [](AccountWebPageDialogsTest& t) { return clickElement(*t.view, "text"); }, false},
        {"the page opens the chooser at the user's click on its text",
         "document.getElementById('text').onclick = function () { document.getElementById('file').click(); }",
         [](AccountWebPageDialogsTest& t) { return clickElement(*t.view, "text"); }, false},
        {"the page cancels the user's click on the field and opens the chooser by a timer",
         "document.getElementById('file').onclick = function (e) { if (e.isTrusted) { e.preventDefault();"
         " setTimeout(function () { document.getElementById('file').click(); }, 0); } }",
         [](AccountWebPageDialogsTest& t) { return clickElement(*t.view, "file"); }, false},
    };
    int opened = 0;
    int refused = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(load(QString::fromLatin1(kAskAddress)));
        if (!row.setUp.isEmpty()) {
            ASSERT_TRUE(runScriptAndWait(*view, row.setUp));
        }
        ASSERT_TRUE(row.act(*this));
        if (row.opens) {
            ASSERT_TRUE(
                waitFor([&] { return run(QStringLiteral("String(window.chosen)")) == "chosen.txt"; }));
            EXPECT_EQ(user.shown, ++opened);
        } else {
            ASSERT_TRUE(waitFor([&] { return page_->refusedChoosers() == refused + 1; }));
            ++refused;
            EXPECT_EQ(user.shown, opened);
            EXPECT_EQ(run(QStringLiteral("String(window.chosen)")), "undefined");
            EXPECT_TRUE(log.entries().last().startsWith(kChooserRefused));
            EXPECT_TRUE(log.entries().last().endsWith(QLatin1String(": 127.0.0.1")))
                << log.entries().last().toStdString();
        }
    }
    // A page that keeps opening it is refused every time and logged once.
    ASSERT_TRUE(load(QString::fromLatin1(kAskAddress)));
    ASSERT_TRUE(
        runScriptAndWait(*view, QStringLiteral("document.getElementById('text').onclick = function () {"
                                               " document.getElementById('file').click(); }")));
    const int loggedBefore = logged(kChooserRefused);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(clickElement(*view, QStringLiteral("text")));
        ASSERT_TRUE(waitFor([&] { return page_->refusedChoosers() == refused + 1; })) << i;
        ++refused;
    }
    EXPECT_EQ(logged(kChooserRefused), loggedBefore + 1);
    EXPECT_EQ(user.shown, opened);
}

} // namespace
} // namespace ZorivanLorix
