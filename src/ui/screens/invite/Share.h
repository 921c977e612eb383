#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class ActionSheet;
class NetworkImage;
class QScrollArea;
class ShareQrCard;
class WrapLabel;

// The invitation page: the user's invitation code, the service's rules text and the QR card of the share
// address, whose actions copy the address or save the card as a picture. "我的记录" opens the records.
class Share : public QWidget {
    Q_OBJECT
public:
    explicit Share(QWidget *parent = nullptr);

    QString inviteCode() const { return m_inviteCode; }
    QString inviteText() const { return m_inviteText; }
    ShareQrCard *qrCard() const { return m_qrCard; }
    NetworkImage *background() const { return m_background; }

    void getInviteInfo();
    void getMyUrl();
    // The action sheet of the QR card: "保存二维码" then "复制连接".
    void openActions();
    void saveQrCode();
    void copyUrl();

    // The file name a saved code gets in `dir`: the first of "Norvel推广二维码.png", "Norvel推广二维码
    // (2).png",
    // ... that does not exist yet.
    static QString freeFileName(const QString &dir, int attempt);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void openRecords();

    QString m_inviteCode;
    QString m_inviteText;
    bool m_fetched = false;
    QScrollArea *m_scroll;
    QWidget *m_body;
    NetworkImage *m_background;
    WrapLabel *m_codeLabel;
    WrapLabel *m_textLabel;
    ShareQrCard *m_qrCard;
    QPointer<ActionSheet> m_sheet;
};
