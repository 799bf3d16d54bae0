#pragma once
// A click of the user on an element of a web view's page, as the view's input widget gets it (a click
// made by a script is no user's click). The view must be shown and its page loaded.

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

// False when the element's place never came (the bound only ends a hang).
inline bool clickElement(QWebEngineView& view, const QString& id) {
    QPoint centre(-1, -1);
    view.page()->runJavaScript(
        QStringLiteral("(function(){var r=document.getElementById('%1').getBoundingClientRect();"
                       "return [r.left+r.width/2,r.top+r.height/2];})()")
            .arg(id),
        [&centre](const QVariant& result) {
            const QVariantList xy = result.toList();
            centre = QPoint(int(xy.value(0).toDouble()), int(xy.value(1).toDouble()));
        });
    for (QDeadlineTimer limit(30000); centre.x() < 0 || !view.focusProxy();) {
        if (limit.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    QTest::mouseClick(view.focusProxy(), Qt::LeftButton, Qt::NoModifier, centre);
    return true;
}

} // namespace ZorivanLorix
