#pragma once
// The download page: two tabs, the purchased maps and services and the free downloads, each a list of
// content rows under a text. The content download controller fills the lists and picks the tab.

#include <QTabWidget>
#include <memory>

class QListWidget;

namespace Ui {
class DownloadContentView;
}

namespace ZorivanLorix {

class DownloadContentView : public QTabWidget {
    Q_OBJECT
public:
    explicit DownloadContentView(QWidget* parent = nullptr);
    ~DownloadContentView() override;

    QListWidget* purchasedList() const;
    QListWidget* freeList() const;
    void setPurchasedText(const QString& text);
    void setFreeDownloadsText(const QString& text);
    void showPurchasedTab();
    void showFreeTab();
    // The page of the inner tabs that is current (0 purchased, 1 free).
    int currentPage() const;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showTabTexts();

    std::unique_ptr<Ui::DownloadContentView> m_ui;
};

} // namespace ZorivanLorix
