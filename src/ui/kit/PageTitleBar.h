#pragma once

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QWidget>

class IconButton;
class QHBoxLayout;
class QLabel;
class QPushButton;

// The title bar of a pushed screen: the back control "返回" on the left, the title, and text actions on the
// right. The back control goes back in the window's navigator.
class PageTitleBar : public QWidget {
    Q_OBJECT
public:
    // How one screen's bar looks; the defaults are the look of most screens.
    struct Look {
        QColor background;
        QColor foreground;
        int height;
        QFont titleFont;
        bool centeredTitle = false;
        QMargins margins{4, 0, 8, 0};
        int spacing = 4;
        // The back control is a round icon control of this width and height; 0: sized to its icon.
        int backExtent;
        bool flatBack = false;

        Look(const QColor &ground, const QColor &ink);
    };

    PageTitleBar(const QString &title, const QColor &background, const QColor &foreground,
                 QWidget *parent = nullptr);
    PageTitleBar(const QString &title, const Look &look, QWidget *parent = nullptr);

    QPushButton *addAction(const QString &text, const QString &objectName);
    IconButton *backButton() const { return m_back; }
    QLabel *titleLabel() const { return m_title; }

private:
    void goBack();

    QColor m_foreground;
    QHBoxLayout *m_row;
    IconButton *m_back;
    QLabel *m_title;
};
