#pragma once
// What the view tests share: finding a form's widget by name, running a modal view with a test's
// actions inside its loop, and the English texts with the default style sheet for the screenshots
// under build/screenshots.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QTranslator>
#include <QWidget>
#include <functional>

#include "gui/views/common/AbstractView.h"

namespace ZorivanLorix {

template <class T> T* child(QWidget& parent, const char* name) {
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Shows the view, runs `act` from inside its modal loop and returns the loop's result; a run the act
// left open is aborted (ViewResultNone).
inline int runModal(AbstractView& view, const std::function<void()>& act) {
    QTimer::singleShot(0, &view, [&view, act] {
        act();
        QTimer::singleShot(0, &view, [&view] { view.abort(); });
    });
    return view.showModal();
}

// The program's look while it lives: the English translation and the default style sheet.
class EnglishLook {
public:
    EnglishLook() {
        EXPECT_TRUE(m_english.load(QStringLiteral(LORIX_BUILD_DIR "/share/Lorix/lang/1.qm")));
        QCoreApplication::installTranslator(&m_english);
        QFile sheet(QStringLiteral(LORIX_BUILD_DIR "/share/Lorix/css/LorixCSS.qss"));
        EXPECT_TRUE(sheet.open(QIODevice::ReadOnly));
        qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
        QDir().mkpath(QStringLiteral(LORIX_BUILD_DIR "/screenshots"));
    }
    ~EnglishLook() {
        qApp->setStyleSheet(QString());
        QCoreApplication::removeTranslator(&m_english);
    }
    EnglishLook(const EnglishLook&) = delete;
    EnglishLook& operator=(const EnglishLook&) = delete;

    static void save(QWidget& widget, const QString& name) {
        widget.grab().save(QStringLiteral(LORIX_BUILD_DIR "/screenshots/") + name + QStringLiteral(".png"));
    }

private:
    QTranslator m_english;
};

} // namespace ZorivanLorix
