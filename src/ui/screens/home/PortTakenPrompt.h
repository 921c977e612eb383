#pragma once

#include "ui/kit/MessageDialog.h"

#include <QObject>
#include <QPointer>

class MyHomePageState;
class QWidget;

// Tells the user which program holds the client's local port and offers to move the core to another one.
// Lives as long as `home`.
class PortTakenPrompt : public QObject {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("端口被占用");

    PortTakenPrompt(QWidget *home, MyHomePageState &state);

    MessageDialog *dialog() const { return m_dialog; }

private:
    void ask(const QString &message);

    QWidget *m_home;
    QPointer<MyHomePageState> m_state;
    QPointer<MessageDialog> m_dialog;
};
