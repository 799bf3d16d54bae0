#pragma once
// The picture the program Lorix shows while it starts (made in main.cpp, advanced as the window's pages
// are built).

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QSplashScreen>

namespace ZorivanLorix {

// The start-up picture with the version line; the picture advances as the start proceeds, and a
// click does not close it.
class LorixSplash : public QSplashScreen {
public:
    LorixSplash();
    ~LorixSplash() override;

    void setSplashMessage(const QString& text);
    // Replaces the painted picture; the widget keeps its size.
    void setSplashPixmap(const QPixmap& picture);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
    QString m_message;
    QColor m_textColour;
    QFont m_font;
    QRect m_textRect;
    int m_alignment = 0;
};

} // namespace ZorivanLorix
