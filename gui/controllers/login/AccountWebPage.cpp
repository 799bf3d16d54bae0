#include "gui/controllers/login/AccountWebPage.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointF>
#include <QPointer>
#include <QVariant>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWidget>

#include "gui/core/BoundedText.h"
#include "gui/core/GuiLogger.h"
#include "gui/core/IWorkArea.h"
#include "gui/errors/LinkOpener.h"

namespace ZorivanLorix {

namespace {
// Runs in every main-frame document of the page, in a script world of its own that the page's scripts
// cannot reach (they can neither read what it keeps nor change the functions it calls), before any of
// the page's scripts. It keeps the cross-document navigations the document starts, each with whether the
// user's activation of a link or form started it (the engine says so only for a trusted click, Enter or
// Space, in that event's own turn) and the page did not cancel it, and answers what an input event hits:
// the link or form under the pointer or in focus.
const char* const kPageScript = R"JS(
(function () {
    'use strict';
    var documentId = String(Math.random()).slice(2) + '-' + String(performance.timeOrigin);
    var started = [];
    var overflow = false;
    if (window.navigation) {
        navigation.addEventListener('navigate', function (event) {
            if (event.destination.sameDocument)
                return;
            if (started.length >= 32) {
                overflow = true;
                return;
            }
            // Its listener runs before the page's: whether the page cancelled the navigation is read when
            // the list is asked for, after the event's turn.
            started.push([event.destination.url, event.userInitiated === true, event]);
        });
    }
    // A form's own properties yield to its fields' names: its address is read through the prototype.
    var formAction = Object.getOwnPropertyDescriptor(HTMLFormElement.prototype, 'action').get;
    var formElements = Object.getOwnPropertyDescriptor(HTMLFormElement.prototype, 'elements').get;
    function isFrame(element) {
        return element instanceof HTMLIFrameElement || element instanceof HTMLFrameElement ||
               element instanceof HTMLObjectElement || element instanceof HTMLEmbedElement;
    }
    function isSubmitButton(element) {
        return (element instanceof HTMLButtonElement && element.type === 'submit') ||
               (element instanceof HTMLInputElement && (element.type === 'submit' || element.type === 'image'));
    }
    function linkAddress(element) {
        if ((element instanceof HTMLAnchorElement || element instanceof HTMLAreaElement) &&
            element.hasAttribute('href'))
            return element.href;
        if (element instanceof SVGAElement && element.href.baseVal !== '')
            return new URL(element.href.baseVal, document.baseURI).href;
        return '';
    }
    function sentTo(button, form) {
        if (button && button.getAttribute('formaction'))
            return button.formAction;
        return formAction.call(form);
    }
    function defaultButton(form) {
        var elements = formElements.call(form);
        for (var i = 0; i < elements.length; ++i) {
            if (isSubmitButton(elements[i]))
                return elements[i];
        }
        return null;
    }
    function parentOf(node) {
        if (node.parentElement)
            return node.parentElement;
        var root = node.getRootNode();
        return root instanceof ShadowRoot ? root.host : null;
    }
    function innermost(element, inner) {
        while (element && element.shadowRoot) {
            var next = inner(element.shadowRoot);
            if (!next || next === element)
                break;
            element = next;
        }
        return element;
    }
    function answer(frame, address, form) {
        return [documentId, frame, address, form];
    }
    // how: 'click' (the left button), 'button' (another one), 'enter', 'space' or 'key' (another key).
    function hit(x, y, how) {
        var pointer = how === 'click' || how === 'button';
        var element = pointer
            ? innermost(document.elementFromPoint(x, y), function (root) { return root.elementFromPoint(x, y); })
            : innermost(document.activeElement, function (root) { return root.activeElement; });
        if (!element)
            return answer(false, '', false);
        if (isFrame(element))
            return answer(true, '', false);
        if (how === 'click') {
            for (var node = element; node; node = parentOf(node)) {
                var link = linkAddress(node);
                if (link)
                    return answer(false, link, false);
                if (isSubmitButton(node))
                    return answer(false, node.form ? sentTo(node, node.form) : '', true);
            }
            return answer(false, '', false);
        }
        if (how === 'enter' && linkAddress(element))
            return answer(false, linkAddress(element), false);
        if ((how === 'enter' || how === 'space') && isSubmitButton(element) && element.form)
            return answer(false, sentTo(element, element.form), true);
        // Enter in a field sends its form as the form's first submit button would.
        if (how === 'enter' && element instanceof HTMLInputElement && !isSubmitButton(element) && element.form)
            return answer(false, sentTo(defaultButton(element.form), element.form), true);
        return answer(false, '', false);
    }
    // What the user's last input event (a trusted one: a script cannot make it) went to, for the rest of
    // that event's turn: the click it makes on a file field (the release of the button on the field or its
    // label, Enter or Space on the field) comes in that turn, a click a script makes later does not.
    var userTarget = null;
    var userInputs = 0;
    function noteUserInput(event) {
        if (!event.isTrusted)
            return;
        var input = ++userInputs;
        userTarget = event.composedPath()[0];
        setTimeout(function () {
            if (userInputs === input)
                userTarget = null;
        }, 0);
    }
    ['mouseup', 'keypress', 'keyup'].forEach(function (type) {
        window.addEventListener(type, noteUserInput, true);
    });
    function opensChooserOf(target, field) {
        for (var node = target; node; node = parentOf(node)) {
            if (node === field || (node instanceof HTMLLabelElement && node.control === field))
                return true;
        }
        return false;
    }
    // The last click on a file field, and whether it is the user's own; the page may still cancel it.
    var fileClick = null;
    var grantedField = null;
    window.addEventListener('click', function (event) {
        var target = event.composedPath()[0];
        if (target instanceof HTMLInputElement && target.type === 'file') {
            fileClick = [event, target, event.isTrusted && userTarget !== null && opensChooserOf(userTarget, target)];
        }
    }, true);
    window.__lorixNavigations = {
        started: function () {
            // A navigation the page cancelled never reaches the engine: it spends the user's activation.
            var answerNow = [documentId, started.map(function (entry) {
                return [entry[0], entry[1] && !entry[2].defaultPrevented];
            }), overflow];
            started = [];
            overflow = false;
            return answerNow;
        },
        hit: hit,
        // Asked when the page opens the file chooser, after the turn of the click that opened it: whether
        // that click was the user's own and the page let it be. A click answers for one chooser.
        chooser: function () {
            var click = fileClick;
            fileClick = null;
            grantedField = click && click[2] && !click[0].defaultPrevented ? click[1] : null;
            return grantedField !== null;
        },
        // Opens the chooser of the field the user's click was for again, within the activation it gave.
        reopenChooser: function () {
            var field = grantedField;
            grantedField = null;
            if (!field || !field.isConnected)
                return false;
            try {
                field.showPicker();
                return true;
            } catch (error) {
                return false;
            }
        }
    };
})();
)JS";

AccountWebPageNavigations::InputAnswer inputAnswer(const QVariant& result) {
    const QVariantList fields = result.toList();
    AccountWebPageNavigations::InputAnswer answer;
    if (fields.size() != 4)
        return answer;
    answer.document = fields[0].toString();
    answer.inFrame = fields[1].toBool();
    if (!fields[2].toString().isEmpty())
        answer.address = QUrl(fields[2].toString());
    answer.form = fields[3].toBool();
    return answer;
}

AccountWebPageNavigations::NavigationAnswer navigationAnswer(const QVariant& result) {
    const QVariantList fields = result.toList();
    AccountWebPageNavigations::NavigationAnswer answer;
    if (fields.size() != 3)
        return answer;
    answer.document = fields[0].toString();
    for (const QVariant& entry : fields[1].toList()) {
        const QVariantList started = entry.toList();
        if (started.size() == 2)
            answer.started.append({QUrl(started[0].toString()), started[1].toBool()});
    }
    answer.overflow = fields[2].toBool();
    return answer;
}

AccountWebPageNavigations::Kind navigationKind(QWebEnginePage::NavigationType type) {
    switch (type) {
    case QWebEnginePage::NavigationTypeLinkClicked:
    case QWebEnginePage::NavigationTypeFormSubmitted:
        return AccountWebPageNavigations::Kind::LinkOrForm;
    case QWebEnginePage::NavigationTypeRedirect:
        return AccountWebPageNavigations::Kind::Redirect;
    default:
        return AccountWebPageNavigations::Kind::Other;
    }
}
} // namespace

AccountWebPage::AccountWebPage(IWorkArea& work, QObject* parent)
    // A profile made without a name is off the record: cookies, cache and storage stay in memory.
    : QWebEnginePage(new QWebEngineProfile, parent), m_work(work),
      m_navigations(std::make_shared<AccountWebPageNavigations>(
          [this](AccountWebPageNavigations::Outcome outcome, const QUrl& url) { decided(outcome, url); })) {
    // Freed with the page, after it: a profile must outlive its pages.
    profile()->setParent(this);
    QWebEngineScript script;
    script.setName(QStringLiteral("navigations"));
    script.setSourceCode(QString::fromUtf8(kPageScript));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(false);
    scripts().insert(script);
    std::weak_ptr<AccountWebPageNavigations> navigations = m_navigations;
    connect(this, &QWebEnginePage::renderProcessTerminated, this, [navigations] {
        if (auto alive = navigations.lock())
            alive->answersLost();
    });
    connect(this, &QWebEnginePage::loadStarted, this, [this] {
        m_chooserLogged = false;
        m_chooserGranted = false;
    });
    // The view's input goes to a widget the engine makes inside it when it likes: the user's clicks are
    // seen on their way there.
    qApp->installEventFilter(this);
}

AccountWebPage::~AccountWebPage() {
    m_alive.reset();
    qApp->removeEventFilter(this);
    // Answers that come while the engine's page goes find nobody to tell.
    m_navigations.reset();
}

void AccountWebPage::applyViewSettings(QWebEngineView& view) {
    QWebEngineSettings* settings = view.settings();
    settings->setAttribute(QWebEngineSettings::AutoLoadImages, true);
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::PrintElementBackgrounds, true);
    settings->setAttribute(QWebEngineSettings::LocalStorageEnabled, true);
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, true);
    view.setContextMenuPolicy(Qt::PreventContextMenu);
    view.update();
}

void AccountWebPage::setSiteHost(const QString& host) {
    m_siteHost = host;
}

bool AccountWebPage::takeLeftSite() {
    const bool left = m_leftSite;
    m_leftSite = false;
    return left;
}

bool AccountWebPage::isOwnInputWidget(QObject* watched) const {
    if (!watched->isWidgetType())
        return false;
    QWebEngineView* view = QWebEngineView::forPage(this);
    if (!view)
        return false;
    // The input goes to the view's focus proxy, and reaches the view itself only when that passes it on.
    QWidget* input = view->focusProxy() ? view->focusProxy() : view;
    return watched == input;
}

bool AccountWebPage::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
         type == QEvent::MouseButtonRelease) &&
        isOwnInputWidget(watched)) {
        const QMouseEvent* mouse = static_cast<QMouseEvent*>(event);
        const bool left = mouse->button() == Qt::LeftButton;
        // The page is asked at the press and again at the release, where a click takes effect.
        if (left || type != QEvent::MouseButtonRelease)
            askWhatInputHits(left ? QStringLiteral("click") : QStringLiteral("button"), mouse->position());
    } else if (type == QEvent::KeyPress && isOwnInputWidget(watched)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        askWhatInputHits(key == Qt::Key_Return || key == Qt::Key_Enter ? QStringLiteral("enter")
                         : key == Qt::Key_Space                        ? QStringLiteral("space")
                                                                       : QStringLiteral("key"),
                         QPointF());
    }
    return QWebEnginePage::eventFilter(watched, event);
}

void AccountWebPage::askWhatInputHits(const QString& how, const QPointF& position) {
    const int question = m_navigations->inputArrived();
    // The page measures in its own pixels, which its zoom makes larger than the view's.
    const qreal zoom = zoomFactor() > 0 ? zoomFactor() : 1.0;
    const QString script =
        QStringLiteral("window.__lorixNavigations ? __lorixNavigations.hit(%1, %2, '%3') : null")
            .arg(position.x() / zoom)
            .arg(position.y() / zoom)
            .arg(how);
    std::weak_ptr<AccountWebPageNavigations> navigations = m_navigations;
    runJavaScript(script, QWebEngineScript::ApplicationWorld,
                  [navigations, question](const QVariant& result) {
                      if (auto alive = navigations.lock())
                          alive->inputAnswered(question, inputAnswer(result));
                  });
}

bool AccountWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    if (!isMainFrame)
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    const bool leavesSite = url.host().compare(m_siteHost, Qt::CaseInsensitive) != 0;
    const int question = m_navigations->navigationRequested(url, navigationKind(type), leavesSite);
    std::weak_ptr<AccountWebPageNavigations> navigations = m_navigations;
    runJavaScript(QStringLiteral("window.__lorixNavigations ? __lorixNavigations.started() : null"),
                  QWebEngineScript::ApplicationWorld, [navigations, question](const QVariant& result) {
                      if (auto alive = navigations.lock())
                          alive->navigationAnswered(question, navigationAnswer(result));
                  });
    // The view follows the site's pages and never another host's, whoever started the navigation: only
    // whether the desktop's browser gets it waits for the page's answer.
    if (!leavesSite) {
        // The program's own load, at the user's choice: no page can start one.
        if (type == NavigationTypeTyped)
            userOpenedPage();
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }
    m_leftSite = true;
    return false;
}

void AccountWebPage::decided(AccountWebPageNavigations::Outcome outcome, const QUrl& url) {
    switch (outcome) {
    case AccountWebPageNavigations::Outcome::UsersSitePage:
        userOpenedPage();
        m_refusalLogged = false; // a new page of the site
        return;
    case AccountWebPageNavigations::Outcome::SitePage:
        m_refusalLogged = false;
        return;
    case AccountWebPageNavigations::Outcome::ToDesktop:
        // The opener refuses what is no web address (a mail link) and says so itself.
        if (LinkOpener::open(url.toString()))
            GuiLogger::instance()->addEntry(QStringLiteral("Link opened in the desktop's browser: ") +
                                            url.toString());
        return;
    case AccountWebPageNavigations::Outcome::Refused:
        ++m_refused;
        if (!m_refusalLogged) {
            m_refusalLogged = true;
            GuiLogger::instance()->addEntry(
                QStringLiteral("Navigation away from the site refused, the user did not "
                               "start it (further ones on this page are not logged): ") +
                url.toString());
        }
        return;
    }
}

void AccountWebPage::javaScriptAlert(const QUrl& securityOrigin, const QString& msg) {
    if (!askUser(PageDialogView::Kind::Alert, securityOrigin, msg, QString()))
        dialogAnswered(securityOrigin, QStringLiteral("an alert, taken as read"));
}

bool AccountWebPage::javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) {
    // The engine asks whether to leave a page through the same call, with a text of its own (in the
    // engine's translation context, which is no text of this program): the user or the program asked to
    // go elsewhere, and the page does not keep them. A page's own question in those words gets the same
    // answer, which gives it nothing it could not do without asking.
    static const char* const engineContext = "QWebEnginePage";
    static const char* const leaveQuestion =
        "Are you sure you want to leave this page? Changes that you made may not be saved.";
    if (msg == QCoreApplication::translate(engineContext, leaveQuestion)) {
        dialogAnswered(securityOrigin,
                       QStringLiteral("the question whether to leave the page, answered Leave"));
        return true;
    }
    const std::optional<PageDialogView::Answer> answer =
        askUser(PageDialogView::Kind::Confirm, securityOrigin, msg, QString());
    if (!answer)
        dialogAnswered(securityOrigin, QStringLiteral("a question, answered Cancel"));
    return answer && answer->accepted;
}

bool AccountWebPage::javaScriptPrompt(const QUrl& securityOrigin, const QString& msg,
                                      const QString& defaultValue, QString* result) {
    const std::optional<PageDialogView::Answer> answer =
        askUser(PageDialogView::Kind::Prompt, securityOrigin, msg, defaultValue);
    if (!answer) {
        dialogAnswered(securityOrigin, QStringLiteral("a prompt, answered Cancel"));
        return false;
    }
    if (answer->accepted && result)
        *result = answer->text;
    return answer->accepted;
}

std::optional<PageDialogView::Answer> AccountWebPage::askUser(PageDialogView::Kind kind,
                                                              const QUrl& securityOrigin, const QString& text,
                                                              const QString& defaultText) {
    QWebEngineView* view = QWebEngineView::forPage(this);
    // Only the page the user sees asks the user, and not while an error window waits for the answer: the
    // program asks one thing at a time, and that window is answered first.
    if (!view || !view->isVisible() || m_work.errorWindowStands() || !m_dialogs.mayShow())
        return std::nullopt;
    // The dialog runs its own event loop, in which anything may go: the window, or this page.
    QPointer<AccountWebPage> alive(this);
    QPointer<PageDialogView> dialog(new PageDialogView(view->window()));
    const PageDialogView::Answer answer =
        dialog->ask(kind, AccountWebPageDialogs::title(asker(securityOrigin)), boundedForLayout(text),
                    defaultText, m_dialogs.offersStop());
    delete dialog.data();
    if (alive)
        m_dialogs.answered(answer.stop);
    return answer;
}

QStringList AccountWebPage::chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                                        const QStringList& acceptedMimeTypes) {
    if (m_chooserGranted) {
        m_chooserGranted = false;
        return QWebEnginePage::chooseFiles(mode, oldFiles, acceptedMimeTypes);
    }
    // Whose click opened it, the page answers only later, in a turn of its own (and a wait for it here
    // would not see it come): this chooser is refused, and the page opens the user's again.
    std::weak_ptr<int> alive = m_alive;
    runJavaScript(QStringLiteral("window.__lorixNavigations ? __lorixNavigations.chooser() : false"),
                  QWebEngineScript::ApplicationWorld, [this, alive](const QVariant& result) {
                      if (alive.lock())
                          chooserAnswered(result.typeId() == QMetaType::Bool && result.toBool());
                  });
    return {};
}

void AccountWebPage::chooserAnswered(bool byUser) {
    if (!byUser) {
        ++m_refusedChoosers;
        if (!m_chooserLogged) {
            m_chooserLogged = true;
            GuiLogger::instance()->addEntry(
                QStringLiteral("File chooser of the page refused, the user did not open it (further ones of "
                               "this page are not logged): ") +
                url().host());
        }
        return;
    }
    m_chooserGranted = true;
    std::weak_ptr<int> alive = m_alive;
    runJavaScript(QStringLiteral("window.__lorixNavigations ? __lorixNavigations.reopenChooser() : false"),
                  QWebEngineScript::ApplicationWorld, [this, alive](const QVariant& result) {
                      if (alive.lock() && !(result.typeId() == QMetaType::Bool && result.toBool()))
                          m_chooserGranted = false;
                  });
}

void AccountWebPage::dialogAnswered(const QUrl& securityOrigin, const QString& what) {
    if (m_dialogLogged)
        return;
    m_dialogLogged = true;
    const QString entry =
        QStringLiteral("Dialog of the page not shown (further ones of this page are not logged): "
                       "%1 asked for %2");
    GuiLogger::instance()->addEntry(entry.arg(AccountWebPageDialogs::logged(asker(securityOrigin)), what));
}

AccountWebPageDialogs::Asker AccountWebPage::asker(const QUrl& securityOrigin) const {
    return AccountWebPageDialogs::asker(securityOrigin, url(), m_siteHost, m_ownHosts);
}

void AccountWebPage::userOpenedPage() {
    m_dialogs.pageOpened();
    m_dialogLogged = false;
}

} // namespace ZorivanLorix
