#pragma once

#include <QString>
#include <QWidget>

#include <functional>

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
    // Reloads the user on show; `onQuiet` runs after a reload that told the user nothing.
    void refData(const QString &email, const std::function<void()> &onQuiet = {});
    // Returns whether it told the user something.
    bool showUser(const BaseResponse &res);
    // Sends a look-up. Only the answer to the latest one reaches `onLatest`, so the card and the top-up
    // target never become an account searched for before; an earlier one's answer goes to `onSuperseded`.
    void lookUp(const QString &account, std::function<void(const BaseResponse &)> onLatest,
                std::function<void()> onSuperseded = {});
    void refresh();

    QString m_email;
    QString m_createTime;
    QString m_dueDate;
    bool m_shown = false;
    int m_lookUp = 0;
    // A double click must not add the time twice.
    bool m_toppingUp = false;
    QLineEdit *m_search;
    WrapLabel *m_emailLabel;
    WrapLabel *m_passwordLabel;
    WrapLabel *m_createLabel;
    WrapLabel *m_dueLabel;
};
