#pragma once
// The please-wait overlay of the main window: a grey layer over the central area with a small box, an
// animation, "Please wait" and one line that the caller sets. Its owner shows and hides it.

#include <QString>
#include <memory>

#include "gui/core/IWaitView.h"
#include "gui/views/common/BaseWidget.h"

class QMovie;

namespace Ui {
class WaitView;
}

namespace ZorivanLorix {

class WaitView : public BaseWidget, public IWaitView {
    Q_OBJECT
    Q_PROPERTY(QString movie READ movie WRITE setMovie)
public:
    explicit WaitView(QWidget* parent = nullptr);
    ~WaitView() override;

    void setAdditionalInfo(const QString& text) override;
    // An empty name is kept but leaves the animation as it is.
    void setMovie(const QString& fileName);
    QString movie() const { return m_movieFileName; }
    // The animation, for the owner's checks.
    QMovie* animation() const { return m_animation.get(); }

    void raiseView() override { raise(); }
    void showView() override { show(); }
    void hideView() override { hide(); }

Q_SIGNALS:
    void shown();
    void hidden();

public Q_SLOTS:
    // In place of QWidget's: the animation runs only while the overlay is visible.
    void show();
    void hide();

protected:
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui::WaitView> m_ui;
    std::unique_ptr<QMovie> m_animation;
    QString m_movieFileName;
};

} // namespace ZorivanLorix
