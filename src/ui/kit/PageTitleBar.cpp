#include "ui/kit/PageTitleBar.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Navigator.h"
#include "ui/kit/Style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

PageTitleBar::PageTitleBar(const QString &title, const QColor &background, const QColor &foreground,
                           QWidget *parent)
    : QWidget(parent), m_foreground(foreground) {
    setObjectName(u"pageTitleBar"_s);
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(Style::kTitleBarHeight);
    setStyleSheet(u"#pageTitleBar { background: %1; }"_s.arg(background.name(QColor::HexArgb)));

    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(4, 0, 8, 0);
    m_row->setSpacing(4);

    m_back = new QToolButton(this);
    m_back->setObjectName(u"backButton"_s);
    m_back->setAccessibleName(u"返回"_s);
    m_back->setToolTip(u"返回"_s);
    m_back->setIcon(Icons::icon(u"arrow_back"_s, Style::kTitleBarIconSize, foreground));
    m_back->setIconSize(QSize(Style::kTitleBarIconSize, Style::kTitleBarIconSize));
    m_back->setFixedSize(Style::kTitleBarHeight - 8, Style::kTitleBarHeight - 8);
    m_back->setAutoRaise(true);
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->setFocusPolicy(Qt::TabFocus);
    m_back->setStyleSheet(u"QToolButton { border: none; border-radius: 24px; }"
                          u"QToolButton:hover { background: rgba(128, 128, 128, 50); }"
                          u"QToolButton:focus { border: 2px solid %1; }"_s.arg(foreground.name()));
    connect(m_back, &QToolButton::clicked, this, &PageTitleBar::goBack);
    m_row->addWidget(m_back);

    m_title = new QLabel(title, this);
    m_title->setObjectName(u"titleLabel"_s);
    m_title->setFont(Fonts::text(Style::kTitleFontSize + 3, QFont::Medium));
    m_title->setStyleSheet(u"color: %1;"_s.arg(foreground.name()));
    m_row->addWidget(m_title, 1);
}

QPushButton *PageTitleBar::addAction(const QString &text, const QString &objectName) {
    auto *button = new QPushButton(text, this);
    button->setObjectName(objectName);
    button->setFont(Fonts::text(Style::kBodyFontSize + 1));
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    button->setStyleSheet(
        u"QPushButton { color: %1; border: none; padding: 8px 10px; border-radius: 4px; }"
        u"QPushButton:hover, QPushButton:focus { background: rgba(255, 255, 255, 40); }"_s.arg(
            m_foreground.name()));
    m_row->addWidget(button);
    return button;
}

void PageTitleBar::goBack() {
    if (Navigator *navigator = Navigator::of(this))
        navigator->requestBack();
}
