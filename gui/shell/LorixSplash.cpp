/*
 * Paints the start-up picture and a message over it in its own paintEvent, from members the
 * constructor and setters fill. The setters repaint at once, without waiting for an event loop.
 */
#include "gui/shell/LorixSplash.h"

#include <QPainter>

namespace ZorivanLorix {

LorixSplash::LorixSplash() : QSplashScreen(QPixmap(), Qt::WindowFlags()) {
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_picture.fill(Qt::transparent);
    m_picture.load(QStringLiteral(":/Images/startup/splash_screen.png"));
    setFixedSize(m_picture.size());
    setPixmap(m_picture);
    m_textColour = QColor(QStringLiteral("#666666"));
    m_font = QFont(QStringLiteral("Arial"));
    m_font.setPixelSize(11);
    // Must follow setFixedSize. setY moves the top edge and keeps the bottom: at height 300 it
    // leaves 290, then setHeight makes 275, so 10 pixels stay free above and 15 below.
    m_textRect = rect();
    m_textRect.setY(m_textRect.y() + 10);
    m_textRect.setHeight(m_textRect.height() - 15);
    m_alignment = Qt::AlignHCenter | Qt::AlignBottom | Qt::AlignVCenter;
}

LorixSplash::~LorixSplash() = default;

void LorixSplash::setSplashMessage(const QString& text) {
    m_message = text;
    repaint();
}

void LorixSplash::setSplashPixmap(const QPixmap& picture) {
    m_picture.fill(Qt::transparent);
    m_picture = picture;
    repaint();
}

// QSplashScreen's own handler hides the splash, so it is not called here.
void LorixSplash::mousePressEvent(QMouseEvent*) {
    repaint();
}

void LorixSplash::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
    painter.setPen(m_textColour);
    painter.setFont(m_font);
    painter.drawText(m_textRect, m_alignment, m_message);
}

} // namespace ZorivanLorix
