#pragma once
// The page of the account web view: nothing of it is kept on disk (a profile of its own, off the
// record), no plug-ins, no windows opened by scripts, and a link to a host other than the site's opens
// in the desktop's browser instead.

#include <QString>
#include <QWebEnginePage>

class QWebEngineView;

namespace ZorivanLorix {

class AccountWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit AccountWebPage(QObject* parent);

    // The settings of a view that shows the site's pages: images and scripts, no plug-ins, no windows
    // opened by scripts, no context menu.
    static void applyViewSettings(QWebEngineView& view);

    // The host that pages may navigate within; empty allows none.
    void setSiteHost(const QString& host);
    // Whether the last load ended because a link left the site (it went to the desktop's browser
    // instead); asking clears it.
    bool takeLeftSite();

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    QString m_siteHost;
    bool m_leftSite = false;
};

} // namespace ZorivanLorix
