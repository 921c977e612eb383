#pragma once

#include "ui/kit/MessageDialog.h"

#include <QObject>
#include <QPointer>
#include <QString>

class MyHomePageState;
class QWidget;

// Asks the user what to do when another program pointed the system proxy elsewhere while connected: the
// client never takes the setting back on its own. Lives as long as `home`.
class ProxyChangedPrompt : public QObject {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("系统代理已被修改");
    static inline const QString kMessage = QStringLiteral("其他程序修改了系统代理，当前流量可能未经过加速。");
    static inline const QString kIgnoreButton = QStringLiteral("忽略");
    static inline const QString kReapplyButton = QStringLiteral("重新设置");

    ProxyChangedPrompt(QWidget *home, MyHomePageState &state);

    MessageDialog *dialog() const { return m_dialog; }

private:
    void ask();

    QWidget *m_home;
    QPointer<MyHomePageState> m_state;
    QPointer<MessageDialog> m_dialog;
};
