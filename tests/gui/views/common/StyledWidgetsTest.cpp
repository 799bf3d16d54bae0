// The action log of the styled widgets and the page log.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "gui/views/common/LorixCheckBox.h"
#include "gui/views/common/StyledWidgets.h"
#include "tests/support/gui/RecordingGuiLogger.h"

using namespace ZorivanLorix;

// In the program's namespace, so their class names read like the program's own.
namespace ZorivanLorix {

// Answers true from isSelectable(), so a press on it is expected to log a "selected" line, where
// the ListItemMultiWidget row in the same table logs nothing. Q_OBJECT gives it a class name of
// its own for the unnamed case.
class SelectableRow : public BaseWidget {
    Q_OBJECT
public:
    bool isSelectable() override { return true; }
};

// Expected to log its class when shown, even without an accessible name. If the accessible name
// equals the class name, a single line is expected, not two.
class NamedPage : public BaseWidget {
    Q_OBJECT
};

// The content of a list row: shown with its list, it is expected to log its accessible name alone
// and no class line.
class PlainRow : public BaseWidget {
    Q_OBJECT
};

} // namespace ZorivanLorix

namespace {

// One widget and one action on it. `make` returns a parentless heap widget that the test loop owns
// and deletes; `detailedEntries` is the complete log expected, in order, so an extra line fails
// the case too.
struct LogCase {
    const char* what;
    std::function<QWidget*()> make;
    std::function<void(QWidget*)> act;
    QStringList detailedEntries;
};

// Both halves are needed: a button emits clicked on the release, while a row may react to the
// press alone. The point (2, 2) lies inside the 40 by 20 size that named() sets.
void press(QWidget* widget) {
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
}

// A list holding one row of that name, as the content lists place their rows.
QWidget* listWithRow(const char* accessibleName) {
    // The list is the only object the caller has to delete: the item adds itself to the list on
    // construction, which setItemWidget needs, and the list then owns the row.
    auto* list = new ContBodyListWidget;
    auto* row = new PlainRow;
    row->setAccessibleName(QString::fromUtf8(accessibleName));
    list->setItemWidget(new QListWidgetItem(list), row);
    return list;
}

// Builds a widget of any type with a default constructor. `text` counts for buttons only and is
// ignored for other types.
template <class W> QWidget* named(const char* accessibleName, const char* text = "") {
    auto* widget = new W;
    widget->setAccessibleName(QString::fromUtf8(accessibleName));
    // Has to be decided at compile time, as plain widgets have no setText and an ordinary `if`
    // would not compile for them.
    if constexpr (std::is_base_of_v<QAbstractButton, W>)
        widget->setText(QString::fromUtf8(text));
    widget->resize(40, 20);
    return widget;
}

} // namespace

// Runs every case with detailed logging on and off. The table fixes the order in which a button
// finds its name: "MainMenuHomeButton" wins over the text "Home", the text "Next" serves when the
// name is empty, and the class name comes last. A check box has no such fallback: without a name
// its line is " clicked", leading space included.
TEST(StyledWidgetsTest, TheActionLogNamesWhatTheUserTouchedOnlyWithDetailedLogging) {
    const LogCase cases[] = {
        {"button with name and text",
         [] { return named<MainButton>("MainMenuHomeButton", "Home"); },
         press,
         {"MainMenuHomeButton Clicked"}},
        {"button with text", [] { return named<LorixButton>("", "Next"); }, press, {"Next Clicked"}},
        {"button without name or text",
         [] { return named<MainButton>(""); },
         press,
         {"ZorivanLorix::MainButton Clicked"}},
        {"check box without name", [] { return named<LorixCheckBox>(""); }, press, {" clicked"}},
        {"check box with name",
         [] { return named<LorixCheckBox>("askOnExit"); },
         press,
         {"askOnExit clicked"}},
        {"row that is not selectable", [] { return named<ListItemMultiWidget>("row"); }, press, {}},
        {"selectable row without name",
         [] { return named<SelectableRow>(""); },
         press,
         {"ZorivanLorix::SelectableRow selected"}},
        {"selectable row with name", [] { return named<SelectableRow>("row3"); }, press, {"row3 selected"}},
        {"shown widget without name",
         [] { return named<CenterBoxesWidget>(""); },
         [](QWidget* w) { w->show(); },
         {}},
        {"shown widget with name",
         [] { return named<CenterBoxesWidget>("KmlFilesView"); },
         [](QWidget* w) { w->show(); },
         {"KmlFilesView shown"}},
        {"page without name",
         [] { return named<NamedPage>(""); },
         [](QWidget* w) { w->show(); },
         {"ZorivanLorix::NamedPage shown"}},
        {"page named by its class",
         [] { return named<NamedPage>("ZorivanLorix::NamedPage"); },
         [](QWidget* w) { w->show(); },
         {"ZorivanLorix::NamedPage shown"}},
        {"page with another name",
         [] { return named<NamedPage>("KmlFilesView"); },
         [](QWidget* w) { w->show(); },
         {"KmlFilesView shown", "ZorivanLorix::NamedPage shown"}},
        {"row of a list", [] { return listWithRow("Van"); }, [](QWidget* w) { w->show(); }, {"Van shown"}},
    };
    for (const LogCase& c : cases) {
        for (bool detailed : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (detailed ? " (detailed)" : " (not detailed)"));
            // Declared before the widget, so it is in place while the widget is made and until
            // after it is destroyed.
            RecordingLogScope logger(detailed);
            std::unique_ptr<QWidget> widget(c.make());
            c.act(widget.get());
            EXPECT_EQ(logger.entries(), detailed ? c.detailedEntries : QStringList());
        }
    }
}

TEST(StyledWidgetsTest, APressStillReachesTheButtonAndTheFamilyCarriesQualifiedNames) {
    RecordingLogScope logger(true);
    MainButton button;
    button.resize(40, 20);
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    press(&button);
    // Exactly one: logging the press must neither swallow the click nor send it twice.
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(button.hasMouseTracking());
    EXPECT_STREQ(IconDialogError().metaObject()->className(), "ZorivanLorix::IconDialogError");
    // metaObject() reports the nearest class that has Q_OBJECT, so BaseWidget reads as "QWidget".
    // Derived classes must declare the macro themselves to appear under their own name, as the
    // three at the top do.
    EXPECT_STREQ(BaseWidget().metaObject()->className(), "QWidget");
    ListItemSingleWidget row;
    EXPECT_TRUE(row.autoFillBackground());
    EXPECT_EQ(row.focusPolicy(), Qt::NoFocus);
    ContBodyListWidget list;
    EXPECT_EQ(list.selectionMode(), QAbstractItemView::NoSelection);
    EXPECT_EQ(list.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

#include "StyledWidgetsTest.moc"
