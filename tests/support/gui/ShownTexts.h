#pragma once
// The texts a user sees in a widget and its visible children (window title, labels, buttons, group
// boxes, tabs, menus, combo, list, tree and table items, edits and tool tips), and the two marks of a
// text that never became what the user was meant to read: a translation key left raw ("1234||…", the
// catalogue's "LorixErr_…||…") and a placeholder left unreplaced ("[Size]", "[FILE]", "[1]").

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStringList>
#include <QTabBar>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QWidget>

namespace ZorivanLorix {

struct ShownText {
    QString where; // the widget's path below the walked one, by object names
    QString text;
};

inline QString widgetPath(const QWidget* widget, const QWidget* top) {
    QStringList names;
    for (const QObject* o = widget; o && o != top; o = o->parent())
        names.prepend(o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className())
                                                : o->objectName());
    names.prepend(top->objectName().isEmpty() ? QString::fromLatin1(top->metaObject()->className())
                                              : top->objectName());
    return names.join(QLatin1Char('/'));
}

inline void addMenuTexts(const QString& where, const QList<QAction*>& actions, QList<ShownText>& texts) {
    for (QAction* action : actions) {
        if (!action->isVisible() || action->isSeparator())
            continue;
        texts.append({where, action->text()});
        if (!action->toolTip().isEmpty() && action->toolTip() != action->text())
            texts.append({where + QStringLiteral(" (tool tip)"), action->toolTip()});
        if (QMenu* menu = action->menu())
            addMenuTexts(where + QLatin1Char('/') + action->text(), menu->actions(), texts);
    }
}

inline void addTreeItemTexts(const QString& where, QTreeWidgetItem* item, QList<ShownText>& texts) {
    if (item->isHidden())
        return;
    for (int column = 0; column < item->columnCount(); ++column) {
        texts.append({where, item->text(column)});
        texts.append({where + QStringLiteral(" (tool tip)"), item->toolTip(column)});
    }
    for (int i = 0; i < item->childCount(); ++i)
        addTreeItemTexts(where, item->child(i), texts);
}

// What `top` and each of its children that shows with it would put on screen.
inline QList<ShownText> shownTexts(QWidget& top) {
    QList<ShownText> texts;
    if (top.isWindow())
        texts.append({widgetPath(&top, &top) + QStringLiteral(" (window title)"), top.windowTitle()});
    QList<QWidget*> widgets = top.findChildren<QWidget*>();
    widgets.prepend(&top);
    for (QWidget* widget : widgets) {
        if (widget != &top && !widget->isVisibleTo(&top))
            continue;
        const QString where = widgetPath(widget, &top);
        if (!widget->toolTip().isEmpty())
            texts.append({where + QStringLiteral(" (tool tip)"), widget->toolTip()});
        if (auto* label = qobject_cast<QLabel*>(widget))
            texts.append({where, label->text()});
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            texts.append({where, button->text()});
        else if (auto* group = qobject_cast<QGroupBox*>(widget))
            texts.append({where, group->title()});
        else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i) {
                if (tabs->isTabVisible(i))
                    texts.append({where, tabs->tabText(i)});
            }
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            for (int i = 0; i < combo->count(); ++i)
                texts.append({where, combo->itemText(i)});
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            texts.append({where, edit->text()});
            texts.append({where + QStringLiteral(" (placeholder)"), edit->placeholderText()});
        } else if (auto* textEdit = qobject_cast<QTextEdit*>(widget)) {
            texts.append({where, textEdit->toPlainText()});
            texts.append({where + QStringLiteral(" (placeholder)"), textEdit->placeholderText()});
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
            texts.append({where, plain->toPlainText()});
            texts.append({where + QStringLiteral(" (placeholder)"), plain->placeholderText()});
        } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
            for (int i = 0; i < list->count(); ++i) {
                if (!list->item(i)->isHidden()) {
                    texts.append({where, list->item(i)->text()});
                    texts.append({where + QStringLiteral(" (tool tip)"), list->item(i)->toolTip()});
                }
            }
        } else if (auto* tree = qobject_cast<QTreeWidget*>(widget)) {
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                addTreeItemTexts(where, tree->topLevelItem(i), texts);
        } else if (auto* table = qobject_cast<QTableWidget*>(widget)) {
            for (int row = 0; row < table->rowCount(); ++row) {
                for (int column = 0; column < table->columnCount(); ++column) {
                    if (QTableWidgetItem* item = table->item(row, column))
                        texts.append({where, item->text()});
                }
            }
        } else if (auto* bar = qobject_cast<QMenuBar*>(widget)) {
            addMenuTexts(where, bar->actions(), texts);
        }
    }
    return texts;
}

// The piece of a text that shows it never became the meant text (a raw key or an unreplaced
// placeholder), or an empty string. Bracketed words are placeholders in the language files ("[Size]",
// "[NEW CONTACTS NUMBER]", the catalogue's "[PATH]", the server texts' "[BR]"); "[1]" is one too.
inline QString unfinishedPiece(const QString& text) {
    static const QRegularExpression rawKey(QStringLiteral("(\\d+|LorixErr_\\w+)\\|\\|"));
    static const QRegularExpression placeholder(QStringLiteral("\\[([A-Za-z][A-Za-z0-9_ ]*|\\d+)\\]"));
    QRegularExpressionMatch match = rawKey.match(text);
    if (!match.hasMatch())
        match = placeholder.match(text);
    return match.hasMatch() ? match.captured(0) : QString();
}

// "<where>: <piece> in \"<text>\"" for every shown text with an unfinished piece.
inline QStringList unfinishedTexts(QWidget& top) {
    QStringList found;
    for (const ShownText& shown : shownTexts(top)) {
        const QString piece = unfinishedPiece(shown.text);
        if (!piece.isEmpty())
            found << shown.where + QStringLiteral(": ") + piece + QStringLiteral(" in \"") + shown.text +
                         QLatin1Char('"');
    }
    return found;
}

} // namespace ZorivanLorix
