#pragma once
// The first start's language list: one entry per language, with its flag, over the whole main window.
// A click on an entry (or Return on the current one) reports the language's name and closes the list; the language selection
// controller fills it and acts on the choice.

#include <QString>
#include <memory>

#include "gui/views/common/BaseWidget.h"

class QListWidget;

namespace Ui {
class LanguageSelectionView;
}

namespace ZorivanLorix {

class LanguageSelectionView : public BaseWidget {
    Q_OBJECT
public:
    explicit LanguageSelectionView(QWidget* parent = nullptr);
    ~LanguageSelectionView() override;

    void clearList();
    // Appends an entry after the others: the flag read from flagPath (none when it cannot be read).
    void addLanguageEntry(const QString& flagPath, const QString& name);
    void show();

Q_SIGNALS:
    void signal_LanguageSelected(QString name);
    void shown();

public Q_SLOTS:
    // The receiver of the choice runs while the list is still shown.
    void LanguageSelected(QString name);

protected:
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui::LanguageSelectionView> m_ui;
    QListWidget* m_list;
};

} // namespace ZorivanLorix
