#pragma once

#include <QWidget>

struct BaseResponse;
class InviteRecordDelegate;
class InviteRecordModel;
class QListView;

// The invitation records: the users who signed up through the current user's invitation, one card each, in
// the service's order. The list draws only the cards in view, so thousands of records stay quick, and every
// card is an item that the keyboard and screen readers reach.
class ShareList : public QWidget {
    Q_OBJECT
public:
    explicit ShareList(QWidget *parent = nullptr);

    void getDataList();
    // The step after the reply: shows its records (none for a failed request).
    void showDataList(const BaseResponse &res);

    InviteRecordModel *model() const { return m_model; }
    QListView *view() const { return m_view; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    InviteRecordModel *m_model;
    InviteRecordDelegate *m_delegate;
    QListView *m_view;
    bool m_fetched = false;
};
