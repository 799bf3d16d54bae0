// The login dialog: the Next rule, Return and Enter, what getModel reads back, and pictures of the
// dialog as the user sees it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include "gui/views/features/login/LoginView.h"

namespace ZorivanLorix {
namespace {

template <class T> T* childNamed(QWidget& view, const char* name) {
    T* found = view.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

boost::shared_ptr<LoginModel> model(const QString& email, const QString& password, bool save) {
    boost::shared_ptr<LoginModel> m(new LoginModel);
    m->email = email;
    m->password = password;
    m->saveLogin = save;
    return m;
}

boost::shared_ptr<LoginModel> readBack(LoginView& view) {
    return boost::static_pointer_cast<LoginModel>(view.getModel());
}

// Shows the view, runs `act` from inside its modal loop and returns the loop's result.
int runWith(LoginView& view, const std::function<void()>& act) {
    QTimer::singleShot(0, &view, [&view, act] {
        act();
        QTimer::singleShot(0, &view, [&view] { view.abort(); }); // ends a run the act left open
    });
    return view.showModal();
}

TEST(LoginViewTest, NextNeedsBothTextsOnlyWhileLoggingIn) {
    LoginView view;
    view.setModel(model("u@x.de", "   ", true));
    auto* next = childNamed<QPushButton>(view, "nextButton");
    const int result = runWith(view, [&] {
        EXPECT_FALSE(next->isEnabled()); // blanks are no password
        QTest::keyClick(childNamed<QLineEdit>(view, "passwordEdit"), Qt::Key_Return);
        QTest::keyClick(&view, Qt::Key_Enter, Qt::KeypadModifier);
        // Another choice enables Next whatever the edits hold; typing then changes nothing.
        childNamed<QRadioButton>(view, "noRadio")->setChecked(true);
        EXPECT_TRUE(next->isEnabled());
        childNamed<QLineEdit>(view, "emailEdit")->clear();
        EXPECT_TRUE(next->isEnabled());
        // Back to logging in: the rule applies at once.
        childNamed<QRadioButton>(view, "yesRadio")->setChecked(true);
        EXPECT_FALSE(next->isEnabled());
    });
    EXPECT_EQ(result, ViewResultNone); // neither Return nor Enter ended the run
}

TEST(LoginViewTest, ReturnAndEnterActLikeNextAndTheModelComesBackTrimmed) {
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        LoginView view;
        view.setModel(model("  u+1@x.de ", " pw ", false));
        const int result =
            runWith(view, [&] { QTest::keyClick(childNamed<QLineEdit>(view, "emailEdit"), Qt::Key(key)); });
        EXPECT_EQ(result, ViewResultNext) << key;
        const boost::shared_ptr<LoginModel> back = readBack(view);
        EXPECT_EQ(back->email, "u+1@x.de");
        EXPECT_EQ(back->password, "pw");
        EXPECT_FALSE(back->saveLogin);
        EXPECT_EQ(back->action, LoginModel::LogIn);
    }
}

TEST(LoginViewTest, EachChoiceGivesItsActionAndEveryShowingStartsWithLogIn) {
    LoginView view;
    view.setModel(model("", "", true));
    const struct {
        const char* radio;
        int action;
    } rows[] = {{"noRadio", LoginModel::CreateAccount},
                {"changePasswordRadio", LoginModel::ChangePassword},
                {"radioButton", LoginModel::ForgottenPassword}};
    for (const auto& row : rows) {
        const int result = runWith(view, [&] {
            EXPECT_TRUE(childNamed<QRadioButton>(view, "yesRadio")->isChecked()) << row.radio;
            childNamed<QRadioButton>(view, row.radio)->setChecked(true);
            childNamed<QPushButton>(view, "nextButton")->click(); // enabled with an empty e-mail
        });
        EXPECT_EQ(result, ViewResultNext) << row.radio;
        EXPECT_EQ(readBack(view)->action, row.action) << row.radio;
        EXPECT_TRUE(readBack(view)->email.isEmpty());
    }
    EXPECT_EQ(runWith(view, [&] { childNamed<QPushButton>(view, "quitButton")->click(); }), ViewResultCancel);
}

// A keyboard user types the address at once, Tab, the password, and finds Next enabled; Tab then goes
// on through the options, the save box, Cancel and Next, and comes back to the address.
TEST(LoginViewTest, TheDialogOpensInTheAddressAndTabFollowsTheForm) {
    LoginView view;
    view.setModel(model("", "", true));
    QStringList chain;
    const int result = runWith(view, [&] {
        view.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), "emailEdit");
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("anna@example.com"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("secret"));
        EXPECT_TRUE(childNamed<QPushButton>(view, "nextButton")->isEnabled());
        chain << QStringLiteral("emailEdit");
        for (int i = 0; i < 12; ++i) {
            chain << QApplication::focusWidget()->objectName();
            if (chain.last() == QLatin1String("nextButton"))
                break;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), "emailEdit");
    });
    EXPECT_EQ(result, ViewResultNone);
    EXPECT_EQ(chain.join(QLatin1Char(' ')).toStdString(),
              "emailEdit passwordEdit yesRadio saveCheckbox quitButton nextButton");
    const boost::shared_ptr<LoginModel> back = readBack(view);
    EXPECT_EQ(back->email, "anna@example.com");
    EXPECT_EQ(back->password, "secret");
    EXPECT_EQ(back->action, LoginModel::LogIn);
}

TEST(LoginViewTest, TheEditsHoldAtMostTheirLength) {
    LoginView view;
    view.setModel(model(QString(120, QLatin1Char('e')), QString(30, QLatin1Char('p')), true));
    EXPECT_EQ(childNamed<QLineEdit>(view, "emailEdit")->text().size(), 100);
    EXPECT_EQ(childNamed<QLineEdit>(view, "passwordEdit")->text().size(), 20);
    EXPECT_EQ(childNamed<QLineEdit>(view, "passwordEdit")->echoMode(), QLineEdit::Password);
}

TEST(LoginViewTest, TheHelpHintCarriesItsLinkAndTranslatedTexts) {
    const QString text = LoginView::problemsText();
    EXPECT_TRUE(text.startsWith("<html><style>c { font-weight: normal;}</style><body><qt><c>"));
    EXPECT_TRUE(text.contains("style=\"color: orange\">1858||Click here.</a>"));
    EXPECT_FALSE(text.contains("[LINK]"));
}

// The dialog as the user sees it, empty and filled from saved credentials, in English with the
// default style sheet.
TEST(LoginViewTest, Screenshots) {
    QTranslator english;
    ASSERT_TRUE(english.load(QStringLiteral(LORIX_BUILD_DIR "/share/Lorix/lang/1.qm")));
    QCoreApplication::installTranslator(&english);
    QFile sheet(QStringLiteral(LORIX_BUILD_DIR "/share/Lorix/css/LorixCSS.qss"));
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    QDir().mkpath(QStringLiteral(LORIX_BUILD_DIR "/screenshots"));
    const struct {
        const char* name;
        boost::shared_ptr<LoginModel> model;
    } shots[] = {{"login-empty", model("", "", false)}, {"login-saved", model("anna.meyer+nav@example.org", "secret12", true)}};
    for (const auto& shot : shots) {
        LoginView view;
        view.setModel(shot.model);
        runWith(view, [&] {
            EXPECT_EQ(childNamed<QLabel>(view, "labelHeader")->text(), "MyZORIVAN-account");
            view.grab().save(QStringLiteral(LORIX_BUILD_DIR "/screenshots/%1.png").arg(shot.name));
        });
    }
    qApp->setStyleSheet(QString());
    QCoreApplication::removeTranslator(&english);
}

} // namespace
} // namespace ZorivanLorix
