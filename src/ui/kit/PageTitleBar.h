#pragma once

#include <QColor>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;

// The title bar of a pushed screen: the back control "返回" on the left, the title, and text actions on the
// right. The back control goes back in the window's navigator.
class PageTitleBar : public QWidget {
    Q_OBJECT
public:
    PageTitleBar(const QString &title, const QColor &background, const QColor &foreground,
                 QWidget *parent = nullptr);

    QPushButton *addAction(const QString &text, const QString &objectName);
    QToolButton *backButton() const { return m_back; }
    QLabel *titleLabel() const { return m_title; }

private:
    void goBack();

    QColor m_foreground;
    QHBoxLayout *m_row;
    QToolButton *m_back;
    QLabel *m_title;
};
