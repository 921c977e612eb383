#include "ui/screens/home/ProxyChangedPrompt.h"

#include "connection/MyHomePageState.h"
#include "ui/kit/MessageDialog.h"

#include <QWidget>

using namespace Qt::StringLiterals;

ProxyChangedPrompt::ProxyChangedPrompt(QWidget *home, MyHomePageState &state)
    : QObject(home), m_home(home), m_state(&state) {
    connect(&state, &MyHomePageState::proxyChangedElsewhere, this, &ProxyChangedPrompt::ask);
    // The question is about the connection; once it has ended there is nothing to answer.
    connect(&state, &MyHomePageState::changed, this, [this] {
        if (m_dialog && m_state && !m_state->isConnected())
            m_dialog->reject();
    });
}

// A change while the question is open is answered by the open question.
void ProxyChangedPrompt::ask() {
    if (m_dialog)
        return;
    MessageDialog::Options o;
    o.iconPath = u":/assets/imgs/dialog/warning.png"_s;
    o.title = kTitle;
    o.message = kMessage;
    o.cancelText = kIgnoreButton;
    o.confirmText = kReapplyButton;
    o.onConfirm = [state = m_state] {
        if (state)
            state->reapplyProxy();
    };
    m_dialog = MessageDialog::open(m_home, std::move(o));
}
