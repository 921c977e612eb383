/*
 * Shows a list of choices and turns one click into at most one callback. open() builds the sheet
 * and starts it; an item's click goes to choose(), which stores the position and accepts the
 * dialog. The callback runs from the handler of finished(), and only for an accepted result with a
 * stored position while callerGone() is false. layoutPanel() turns the opening progress into the
 * panel's place.
 */
#include "ui/kit/ActionSheet.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/Style.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
QPushButton *sheetButton(const QString &text, const QString &name, QWidget *parent, bool bold) {
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setFont(Fonts::text(Style::kTitleFontSize, bold ? QFont::Bold : QFont::Normal));
    b->setMinimumHeight(Style::kActionSheetItemHeight);
    b->setCursor(Qt::PointingHandCursor);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then click one
    // the user did not pick.
    b->setAutoDefault(false);
    b->setStyleSheet(u"QPushButton { background: white; color: %1; border: none; border-top: 1px solid %2; }"
                     u"QPushButton:focus { background: %3; } QPushButton:pressed { background: %2; }"_s.arg(
                         QColor::fromRgba(Style::kBlueColor).name(),
                         QColor::fromRgba(Style::kDividerColor).name(),
                         QColor::fromRgba(Style::kPageGreyColor).name()));
    return b;
}
} // namespace

ActionSheet::ActionSheet(QWidget *over, const QString &title, const QStringList &items,
                         std::function<void(int)> onChosen)
    : ModalLayer(over), m_onChosen(std::move(onChosen)) {
    setObjectName(u"actionSheet"_s);
    setAccessibleName(title);
    dismissOnBackdrop = true;
    openMs = Style::kSheetSlideMs;
    panel()->setStyleSheet(u"#modalPanel { background: transparent; }"_s);

    auto *column = new QVBoxLayout(panel());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Style::kActionSheetMargin);

    auto *group = new QFrame(panel());
    group->setObjectName(u"actionSheetGroup"_s);
    group->setStyleSheet(
        u"#actionSheetGroup { background: white; border-radius: %1px; }"_s.arg(Style::kSheetRadius));
    auto *groupColumn = new QVBoxLayout(group);
    groupColumn->setContentsMargins(0, 0, 0, 0);
    groupColumn->setSpacing(0);
    auto *titleLabel = new QLabel(title, group);
    titleLabel->setObjectName(u"actionSheetTitle"_s);
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setFont(Fonts::text(Style::kSmallFontSize + 1, QFont::DemiBold));
    titleLabel->setStyleSheet(
        u"color: %1; padding: 14px;"_s.arg(QColor::fromRgba(Style::kGrey500Color).name()));
    groupColumn->addWidget(titleLabel);
    for (int i = 0; i < items.size(); ++i) {
        auto *b = sheetButton(items.at(i), u"actionSheetItem%1"_s.arg(i), group, false);
        connect(b, &QPushButton::clicked, this, [this, i] { choose(i); });
        groupColumn->addWidget(b);
    }
    column->addWidget(group);

    auto *cancel = sheetButton(u"取消"_s, u"actionSheetCancel"_s, panel(), true);
    // Appended after the shared rules, so at equal specificity these win: the top line goes and
    // the corners become round, while the focus and pressed grounds stay.
    cancel->setStyleSheet(cancel->styleSheet() +
                          u"QPushButton { border: none; border-radius: %1px; }"_s.arg(Style::kSheetRadius));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    column->addWidget(cancel);

    // Both endings arrive here. The check of m_chosen also keeps an accept() that did not come
    // through choose() from reporting -1.
    connect(this, &QDialog::finished, this, [this](int result) {
        if (result == Accepted && m_chosen >= 0 && m_onChosen && !callerGone())
            m_onChosen(m_chosen);
    });
}

void ActionSheet::choose(int position) {
    // Stored first, because accept() can emit finished() before it returns and that handler reads
    // m_chosen.
    m_chosen = position;
    accept();
}

// Positions start at 0, so 0 picks the first item and only a negative value cancels.
void ActionSheet::answer(int value) {
    if (value >= 0)
        choose(value);
    else
        reject();
}

void ActionSheet::layoutPanel(qreal progress) {
    const int w = width() - 2 * Style::kActionSheetMargin;
    const int h = panel()->sizeHint().height();
    // With a height of 800, a margin of 8 and a panel of 200, openTop is 592. Progress 0 adds 208
    // and puts the panel at 800, just below the edge; 0.5 gives 696 and 1 gives 592.
    const int openTop = height() - Style::kActionSheetMargin - h;
    const int y = openTop + static_cast<int>((1.0 - progress) * (h + Style::kActionSheetMargin));
    panel()->setGeometry(Style::kActionSheetMargin, y, w, h);
}

ActionSheet *ActionSheet::open(QWidget *over, const QString &title, const QStringList &items,
                               std::function<void(int)> onChosen) {
    auto *sheet = new ActionSheet(over, title, items, std::move(onChosen));
    sheet->openLayer();
    return sheet;
}
