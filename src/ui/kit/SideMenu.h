#pragma once

#include "ui/kit/KitAnimation.h"

#include <QColor>
#include <QPixmap>
#include <QWidget>

class Pressable;

// A menu panel that slides in from the left over the backdrop colour while the content moves aside and
// shrinks, with rounded corners. While the menu is open, a click on the content closes it.
class SideMenu : public QWidget {
    Q_OBJECT
public:
    SideMenu(QWidget *content, QWidget *menu, QWidget *parent = nullptr);

    void setBackdropColor(const QColor &color);
    QColor backdropColor() const { return m_backdrop; }

    void open();
    void close();
    void toggle() { isOpen() ? close() : open(); }
    // True from the start of opening until closing starts.
    bool isOpen() const { return m_open; }
    qreal progress() const { return m_progress; }

    QWidget *content() const { return m_content; }
    QWidget *menu() const { return m_menu; }

signals:
    void openChanged(bool open);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void animateTo(qreal target);
    void setProgress(qreal value);
    QRectF contentRect(qreal progress) const;
    int menuWidth() const;

    QWidget *m_content;
    QWidget *m_menu;
    Pressable *m_contentCover;
    QColor m_backdrop;
    QPixmap m_picture;
    KitAnimation m_anim;
    qreal m_progress = 0;
    bool m_open = false;
};
