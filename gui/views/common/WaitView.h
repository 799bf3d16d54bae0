#pragma once
// The please-wait overlay of the main window: a grey layer over the central area with a small box, an
// animation, "Please wait" and one line that the caller sets. Its owner shows and hides it. While a close
// of the program waits for the step under way, its first line says so in place of "Please wait".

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
    void setClosing(bool closing) override;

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
    // The box's first line: "Please wait", or while the program closes once the step ends, that.
    void showFirstLine();

    std::unique_ptr<Ui::WaitView> m_ui;
    std::unique_ptr<QMovie> m_animation;
    QString m_movieFileName;
    bool m_closing = false;
};

} // namespace ZorivanLorix
