#pragma once

#include "ui/kit/ModalLayer.h"

#include <QStringList>

#include <functional>

// A sheet that slides up from the bottom with a title, items in order and "取消". Choosing an item closes
// the sheet and then reports the item's position; "取消", Escape or a click outside close it and report
// nothing.
class ActionSheet : public ModalLayer {
    Q_OBJECT
public:
    static ActionSheet *open(QWidget *over, const QString &title, const QStringList &items,
                             std::function<void(int position)> onChosen);

protected:
    void layoutPanel(qreal progress) override;
    void answer(int value) override;

private:
    ActionSheet(QWidget *over, const QString &title, const QStringList &items,
                std::function<void(int)> onChosen);
    void choose(int position);

    std::function<void(int)> m_onChosen;
    int m_chosen = -1;
};
