#pragma once

#include "ui/kit/ModalLayer.h"

#include <functional>

class QPushButton;

// The client's dialogs: the shared confirm dialog, the single-button notice with an icon and the
// two-button question with an icon and an optional warning line. Enter confirms, Escape cancels.
class MessageDialog : public ModalLayer {
    Q_OBJECT
public:
    struct Options {
        QString iconPath; // a resource path such as ":/assets/imgs/dialog/warning.png"; empty for none
        QString title;
        QString message;
        QString warning;    // shown in red under the message; empty for none
        QString cancelText; // empty for a single-button dialog
        QString confirmText;
        std::function<void()> onConfirm; // runs after the dialog has closed
        std::function<void()> onCancel;  // runs after the dialog has closed (button, Escape)
        // When set, the confirm button calls this instead of closing, and the dialog stays open until the
        // handler calls accept() (so that a failed step can be tried again).
        std::function<void(MessageDialog &dialog)> onConfirmPressed;
    };

    static MessageDialog *open(QWidget *over, Options options);
    // "提示" with "取消" and "确定"; `onConfirm` runs after the dialog has closed, never on "取消".
    static MessageDialog *confirm(QWidget *over, const QString &message, std::function<void()> onConfirm);
    static MessageDialog *notice(QWidget *over, const QString &iconPath, const QString &title,
                                 const QString &message, const QString &buttonText,
                                 std::function<void()> onClose = {});

    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    void layoutPanel(qreal progress) override;
    void answer(int value) override;

private:
    MessageDialog(QWidget *over, Options options);
    void confirmPressed();

    Options m_options;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_cancel = nullptr;
};
