/*
 * Builds a single row with the back control, a title that takes the spare width, and actions added
 * after it. A Look carries the colours and measures; the constructor that takes two colours makes
 * a default one and delegates. Pressing the back control sends a back request to the navigator
 * found from the bar, whose guard may refuse it.
 */
#include "ui/kit/PageTitleBar.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/IconButton.h"
#include "ui/kit/Navigator.h"
#include "ui/kit/Style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

// The back control is 8 smaller than the default bar height, so a height of 56 would give 48. Both
// values are fixed here; changing height afterwards does not change backExtent.
PageTitleBar::Look::Look(const QColor &ground, const QColor &ink)
    : background(ground), foreground(ink), height(Style::kTitleBarHeight),
      titleFont(Fonts::text(Style::kTitleFontSize + 3, QFont::Medium)),
      backExtent(Style::kTitleBarHeight - 8) {}

PageTitleBar::PageTitleBar(const QString &title, const QColor &background, const QColor &foreground,
                           QWidget *parent)
    : PageTitleBar(title, Look(background, foreground), parent) {}

PageTitleBar::PageTitleBar(const QString &title, const Look &look, QWidget *parent)
    : QWidget(parent), m_foreground(look.foreground) {
    setObjectName(u"pageTitleBar"_s);
    // A plain QWidget subclass paints its style sheet background only with this attribute. The
    // selector by object name keeps the background off the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(look.height);
    setStyleSheet(u"#pageTitleBar { background: %1; }"_s.arg(look.background.name(QColor::HexArgb)));

    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(look.margins);
    m_row->setSpacing(look.spacing);

    m_back = new IconButton(u"arrow_back"_s, u"返回"_s, Style::kTitleBarIconSize, this,
                            look.flatBack ? IconButton::Shape::Flat : IconButton::Shape::Round);
    m_back->setObjectName(u"backButton"_s);
    m_back->setColor(look.foreground);
    if (look.backExtent > 0)
        m_back->setFixedSize(look.backExtent, look.backExtent);
    m_back->setCursor(Qt::PointingHandCursor);
    connect(m_back, &IconButton::pressed, this, &PageTitleBar::goBack);
    m_row->addWidget(m_back);

    m_title = new QLabel(title, this);
    m_title->setObjectName(u"titleLabel"_s);
    m_title->setFont(look.titleFont);
    m_title->setStyleSheet(u"color: %1;"_s.arg(look.foreground.name()));
    // When centred, the label keeps its own size in the middle of the space right of the back
    // control, not of the whole bar; otherwise it fills that space.
    if (look.centeredTitle)
        m_row->addWidget(m_title, 1, Qt::AlignCenter);
    else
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
    // The title's stretch pushes actions to the right edge, in the order they are added. The bar
    // owns the button, and the caller connects its signal.
    m_row->addWidget(button);
    return button;
}

void PageTitleBar::goBack() {
    // Without a navigator among the ancestors or in the window, the press does nothing.
    if (Navigator *navigator = Navigator::of(this))
        navigator->requestBack();
}
