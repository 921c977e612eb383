/*
 * Builds a panel with an optional icon, up to three texts and one or two buttons, and turns the
 * way it is closed into one of the caller's callbacks. The static functions fill an Options;
 * open() constructs the dialog, starts the layer and returns without waiting for the answer. A
 * click on confirm and a preset Accepted both go through confirmPressed(), which either closes the
 * dialog or leaves that to onConfirmPressed. The callback itself runs from the finished signal,
 * which follows ModalLayer's closing animation.
 */
#include "ui/kit/MessageDialog.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/Style.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// The arg() calls fill the lowest place numbers still left, so their order must match the
// numbering: %1 and %2, then the radius %3, then %4 and %5. name() gives "#rrggbb", so the alpha
// of both colours is dropped.
QString buttonStyle(QRgb background, QRgb text) {
    return u"QPushButton { background: %1; color: %2; border: none; border-radius: %3px; padding: 0 16px; }"
           u"QPushButton:focus { border: 2px solid %4; }"
           u"QPushButton:pressed { background: %5; }"_s
               .arg(QColor::fromRgba(background).name(), QColor::fromRgba(text).name())
               .arg(Style::kDialogButtonHeight / 2)
               .arg(QColor::fromRgba(Style::kGrayColor).name(),
                    QColor::fromRgba(background).darker(115).name());
}
} // namespace

MessageDialog::MessageDialog(QWidget *over, Options options)
    : ModalLayer(over), m_options(std::move(options)) {
    setObjectName(u"messageDialog"_s);
    setAccessibleName(m_options.title);
    panel()->setStyleSheet(
        u"#modalPanel { background: white; border-radius: %1px; }"_s.arg(Style::kDialogRadius));

    auto *column = new QVBoxLayout(panel());
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(12);

    if (!m_options.iconPath.isEmpty()) {
        auto *icon = new QLabel(panel());
        icon->setObjectName(u"dialogIcon"_s);
        icon->setAlignment(Qt::AlignCenter);
        const qreal dpr = devicePixelRatioF();
        // Scaled in device pixels and then marked with the ratio, so the icon keeps its logical
        // size and stays sharp: at a ratio of 2 it has twice the pixels per side. Without
        // setDevicePixelRatio() it would show twice as large.
        QPixmap pm = QPixmap(m_options.iconPath)
                         .scaled(QSize(Style::kDialogIconSize, Style::kDialogIconSize) * dpr,
                                 Qt::KeepAspectRatio, Qt::SmoothTransformation);
        pm.setDevicePixelRatio(dpr);
        icon->setPixmap(pm);
        column->addWidget(icon);
    }
    // Appends one centred label to the column, so the order of the calls below is the order on
    // screen.
    auto addText = [&](const QString &text, const QString &name, const QFont &font, QRgb color) {
        auto *label = new QLabel(text, panel());
        label->setObjectName(name);
        label->setFont(font);
        // Messages may carry the service's texts; markup in them is shown, never interpreted.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setStyleSheet(u"color: %1;"_s.arg(QColor::fromRgba(color).name()));
        column->addWidget(label);
    };
    if (!m_options.title.isEmpty())
        addText(m_options.title, u"dialogTitle"_s, Fonts::text(Style::kTitleFontSize, QFont::Bold),
                Style::kBlackColor);
    if (!m_options.message.isEmpty())
        addText(m_options.message, u"dialogMessage"_s, Fonts::text(Style::kBodyFontSize),
                Style::kNearBlackColor);
    if (!m_options.warning.isEmpty())
        addText(m_options.warning, u"dialogWarning"_s, Fonts::text(Style::kSmallFontSize, QFont::Bold),
                Style::kErrorTextColor);

    column->addSpacing(8);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    // Without a cancel text m_cancel stays null, which the loop below and users of cancelButton()
    // must allow for.
    if (!m_options.cancelText.isEmpty()) {
        m_cancel = new QPushButton(m_options.cancelText, panel());
        m_cancel->setObjectName(u"dialogCancelButton"_s);
        // Enter on a focused "取消" must cancel, not fall through to the default button.
        m_cancel->setAutoDefault(true);
        m_cancel->setStyleSheet(buttonStyle(Style::kPageGreyColor, Style::kNearBlackColor));
        connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
        buttons->addWidget(m_cancel);
    }
    m_confirm = new QPushButton(m_options.confirmText.isEmpty() ? u"确定"_s : m_options.confirmText, panel());
    m_confirm->setObjectName(u"dialogConfirmButton"_s);
    m_confirm->setDefault(true);
    m_confirm->setStyleSheet(buttonStyle(Style::kYellowColor, Style::kNearBlackColor));
    connect(m_confirm, &QPushButton::clicked, this, &MessageDialog::confirmPressed);
    buttons->addWidget(m_confirm);
    for (QPushButton *b : {m_cancel, m_confirm}) {
        if (!b)
            continue;
        b->setFont(Fonts::text(Style::kBodyFontSize, QFont::Bold));
        // buttonStyle() rounds the corners by half of this height, so the ends are full half
        // circles only while a button is no taller than this.
        b->setMinimumHeight(Style::kDialogButtonHeight);
        b->setCursor(Qt::PointingHandCursor);
    }
    column->addLayout(buttons);

    // Any result other than Accepted, Escape included, counts as a cancel. The chosen function is
    // copied first, so it stays alive while it runs even if it brings about the end of the dialog
    // and its m_options.
    connect(this, &QDialog::finished, this, [this](int result) {
        if (callerGone())
            return;
        auto action = result == Accepted ? m_options.onConfirm : m_options.onCancel;
        if (action)
            action();
    });
}

// With onConfirmPressed set, nothing closes here: the handler gets the dialog and may be called
// again on the next press.
void MessageDialog::confirmPressed() {
    if (callerGone())
        return;
    if (m_options.onConfirmPressed)
        m_options.onConfirmPressed(*this);
    else
        accept();
}

// A preset Accepted takes the button's route rather than calling done(), so onConfirmPressed runs
// for it too and the dialog may stay open afterwards.
void MessageDialog::answer(int value) {
    if (value == Accepted)
        confirmPressed();
    else
        reject();
}

// Runs for each animation step. The panel keeps at least 20 pixels free on either side and slides
// up into the centre: it sits 24 pixels low at progress 0, 12 at 0.5 and 0 at 1. heightForWidth()
// is not positive when the height does not depend on the width; the size hint serves then.
void MessageDialog::layoutPanel(qreal progress) {
    const int w = qMin(Style::kDialogWidth, width() - 40);
    const int h = panel()->heightForWidth(w) > 0 ? panel()->heightForWidth(w) : panel()->sizeHint().height();
    const int lift = static_cast<int>((1.0 - progress) * 24);
    panel()->setGeometry((width() - w) / 2, (height() - h) / 2 + lift, w, h);
}

// The layer deletes itself on closing, so the returned pointer must not be kept past that without
// a guard such as QPointer.
MessageDialog *MessageDialog::open(QWidget *over, Options options) {
    auto *dialog = new MessageDialog(over, std::move(options));
    dialog->openLayer();
    dialog->m_confirm->setFocus();
    return dialog;
}

MessageDialog *MessageDialog::confirm(QWidget *over, const QString &message,
                                      std::function<void()> onConfirm) {
    Options o;
    o.title = u"提示"_s;
    o.message = message;
    o.cancelText = u"取消"_s;
    o.confirmText = u"确定"_s;
    o.onConfirm = std::move(onConfirm);
    return open(over, std::move(o));
}

MessageDialog *MessageDialog::notice(QWidget *over, const QString &iconPath, const QString &title,
                                     const QString &message, const QString &buttonText,
                                     std::function<void()> onClose) {
    Options o;
    o.iconPath = iconPath;
    o.title = title;
    o.message = message;
    o.confirmText = buttonText;
    // Both ways out get the same function, so it runs whether the button or Escape closes the
    // notice. The copy has to come before the move, which may leave onClose empty.
    o.onConfirm = onClose;
    o.onCancel = std::move(onClose);
    return open(over, std::move(o));
}
