#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QPushButton;

// The content of the home screen's side menu: avatar, login name, the items and the footer.
class HomeMenu : public QWidget {
    Q_OBJECT
public:
    enum Item { Group, Packages, Coupons, Promotion, Log, Settings, Logout };
    static inline const QStringList kItemTexts = {QStringLiteral("电报群组"),   QStringLiteral("套餐选择"),
                                                  QStringLiteral("我的优惠券"), QStringLiteral("合作推广"),
                                                  QStringLiteral("操作日志"),   QStringLiteral("设置"),
                                                  QStringLiteral("退出登录")};

    explicit HomeMenu(QWidget *parent = nullptr);

    void setLoginName(const QString &name);
    QString loginName() const;
    QPushButton *item(Item which) const { return m_items.at(which); }
    // Where the keyboard goes when the menu opens.
    QPushButton *firstItem() const { return m_items.first(); }

signals:
    void chosen(HomeMenu::Item item);
    void hidden();

protected:
    // The keyboard follows the menu: in when it opens, back to the screen when it has gone.
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QLabel *m_name;
    QList<QPushButton *> m_items;
};
