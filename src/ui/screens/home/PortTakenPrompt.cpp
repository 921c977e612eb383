/*
 * Opens a single warning dialog when the state offers another local port, and passes a
 * confirmation back to the state.
 */
#include "ui/screens/home/PortTakenPrompt.h"

#include "connection/MyHomePageState.h"

#include <QWidget>

using namespace Qt::StringLiterals;

PortTakenPrompt::PortTakenPrompt(QWidget *home, MyHomePageState &state)
    : QObject(home), m_home(home), m_state(&state) {
    connect(&state, &MyHomePageState::otherPortOffered, this, &PortTakenPrompt::ask);
}

// A second refusal while the question is open is answered by the open question.
void PortTakenPrompt::ask(const QString &message) {
    // The guarded pointer turns null once the dialog is deleted, so a later offer can ask again.
    if (m_dialog)
        return;
    MessageDialog::Options o;
    o.iconPath = u":/assets/imgs/dialog/warning.png"_s;
    o.title = kTitle;
    o.message = message;
    o.cancelText = u"取消"_s;
    o.confirmText = MyHomePageState::kUseOtherPortButton;
    // Confirming after the state is gone does nothing.
    o.onConfirm = [state = m_state] {
        if (state)
            state->useOtherPort();
    };
    m_dialog = MessageDialog::open(m_home, std::move(o));
}
