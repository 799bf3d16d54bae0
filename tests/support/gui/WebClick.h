#pragma once
// A click or key of the user on an element of a web view's page, as the view's input widget gets it (a
// click made by a script is no user's click). The view must be shown and its page loaded.

#include <functional>
#include <memory>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPoint>
#include <QString>
#include <QTest>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

namespace ZorivanLorix {

// Runs the event loop until `done` holds; false when it never does (the bound only ends a hang).
inline bool waitFor(const std::function<bool()>& done) {
    for (QDeadlineTimer limit(30000); !done();) {
        if (limit.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// True once the page has drawn two frames since it was first asked: input that arrives before the page
// draws is dropped by the engine, not queued.
inline bool waitForDrawnFrames(QWebEngineView& view) {
    // The answer outlives this call when the page never answers.
    auto frames = std::make_shared<int>(-1);
    for (QDeadlineTimer limit(30000); *frames < 2;) {
        if (limit.hasExpired())
            return false;
        *frames = -1;
        view.page()->runJavaScript(
            QStringLiteral("(function(){if(window.__drawnFrames===undefined){window.__drawnFrames=0;"
                           "(function f(){window.__drawnFrames++;requestAnimationFrame(f);})();}"
                           "return window.__drawnFrames;})()"),
            [frames](const QVariant& result) { *frames = result.toInt(); });
        while (*frames < 0 && !limit.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// False when the page never drew or the element's place never came (the bound only ends a hang).
inline bool clickElement(QWebEngineView& view, const QString& id) {
    if (!waitForDrawnFrames(view))
        return false;
    auto centre = std::make_shared<QPoint>(-1, -1);
    view.page()->runJavaScript(
        QStringLiteral("(function(){var r=document.getElementById('%1').getBoundingClientRect();"
                       "return [r.left+r.width/2,r.top+r.height/2];})()")
            .arg(id),
        [centre](const QVariant& result) {
            const QVariantList xy = result.toList();
            *centre = QPoint(int(xy.value(0).toDouble()), int(xy.value(1).toDouble()));
        });
    for (QDeadlineTimer limit(30000); centre->x() < 0 || !view.focusProxy();) {
        if (limit.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    QTest::mouseClick(view.focusProxy(), Qt::LeftButton, Qt::NoModifier, *centre);
    return true;
}

// Runs a script in the page and waits until it ran: what it sets up is in place before the next input.
// False when the page never answered (the bound only ends a hang).
inline bool runScriptAndWait(QWebEngineView& view, const QString& script) {
    auto ran = std::make_shared<bool>(false);
    view.page()->runJavaScript(script, [ran](const QVariant&) { *ran = true; });
    for (QDeadlineTimer limit(30000); !*ran;) {
        if (limit.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A key of the user on an element of the page, which a script focuses first (giving the focus is no
// input of the user).
inline bool pressKeyOn(QWebEngineView& view, const QString& id, Qt::Key key) {
    if (!waitForDrawnFrames(view) ||
        !runScriptAndWait(view, QStringLiteral("document.getElementById('%1').focus()").arg(id)) ||
        !view.focusProxy())
        return false;
    view.setFocus();
    QTest::keyClick(view.focusProxy(), key);
    return true;
}

} // namespace ZorivanLorix
