#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

struct BaseResponse;
class QLineEdit;
class QPushButton;
class WrapLabel;

// The administrator page: look a user up by account name, see when the account was made and when its time
// ends, and add a month, a quarter or a year. The service decides who may; its refusal is shown.
class AdminPage : public QWidget {
    Q_OBJECT
public:
    explicit AdminPage(QWidget *parent = nullptr);

    QString email() const { return m_email; }
    QString createTime() const { return m_createTime; }
    QString dueDate() const { return m_dueDate; }

    void findUser();
    // period: 1 a month, 2 a quarter, 3 a year.
    void topUp(int period);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Reloads the user after a top-up; `done` runs once the card shows the answer, or once a search sent
    // meanwhile made it moot. `told`: the user was told something.
    void refData(const QString &email, std::function<void(bool told)> done);
    // Returns whether it told the user something.
    bool showUser(const BaseResponse &res);
    // After a successful top-up of `email`: the new end date on the card, then the confirmation.
    void showToppedUp(const QString &email, const QString &confirmation);
    void setToppingUp(bool toppingUp);
    void setSearching(bool searching);
    void enableTopUps();
    void refresh();

    QString m_email;
    QString m_createTime;
    QString m_dueDate;
    bool m_shown = false;
    // The number of the latest search, and whether its answer is still to come. Only that answer reaches
    // the card, so the card and the top-up target never become an account searched for before.
    int m_lookUp = 0;
    bool m_searching = false;
    // From a press of a top-up until the new end date is shown: a second press would add the time twice.
    bool m_toppingUp = false;
    // A second press of the same button within the double-click interval is the same wish, even when the
    // first was already answered.
    int m_lastTopUpPeriod = 0;
    QElapsedTimer m_lastTopUpPress;
    // A top-up answered while a search was under way: the card waits for the search.
    struct ToppedUp {
        QString email;
        QString confirmation;
    };
    std::optional<ToppedUp> m_toppedUpDuringSearch;
    QList<QPushButton *> m_topUpButtons;
    QLineEdit *m_search;
    WrapLabel *m_emailLabel;
    WrapLabel *m_passwordLabel;
    WrapLabel *m_createLabel;
    WrapLabel *m_dueLabel;
};
