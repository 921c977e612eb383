/*
 * Builds the invitation page, fills it from two independent calls and carries out the actions of
 * the QR card. The constructor lays everything out with empty texts; the first show event starts
 * both calls, and each reply stores its own field and goes through refresh, so they may arrive in
 * either order. A menu request from the card opens the sheet, which leads to saveQrCode or
 * copyUrl. Both of these report their result to the user and write failures to the log.
 */
#include "ui/screens/invite/Share.h"

#include "core/api/HttpUtils.h"
#include "core/common/BuildSettings.h"
#include "core/common/DebugLog.h"
#include "core/common/UserFeedback.h"
#include "ui/kit/ActionSheet.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Navigator.h"
#include "ui/kit/NetworkImage.h"
#include "ui/kit/PageTitleBar.h"
#include "ui/kit/Style.h"
#include "ui/kit/WrapLabel.h"
#include "ui/screens/invite/InviteInfoReader.h"
#include "ui/screens/invite/ShareList.h"
#include "ui/screens/invite/ShareQrCard.h"

#include <QClipboard>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Bounds the search for a free file name, so that a folder full of earlier pictures cannot keep
// the save looping.
constexpr int kMaxSaveAttempts = 1000;

} // namespace

Share::Share(QWidget *parent) : QWidget(parent) {
    setObjectName(u"share"_s);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(u"#share { background: %1; }"_s.arg(Style::css(Style::kNavyColor)));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new PageTitleBar(u"推广合作"_s, QColor::fromRgba(Style::kNavyColor),
                                 QColor::fromRgba(Style::kWhiteColor), this);
    connect(bar->addAction(u"我的记录"_s, u"recordsButton"_s), &QPushButton::clicked, this,
            &Share::openRecords);
    column->addWidget(bar);

    auto *scroll = m_scroll = new QScrollArea(this);
    scroll->setObjectName(u"shareScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(
        u"#shareScroll, #shareBody { background: %1; }"_s.arg(Style::css(Style::kNavyColor)));
    column->addWidget(scroll, 1);

    // Created without a parent; the scroll area takes ownership in setWidget below.
    m_body = new QWidget;
    m_body->setObjectName(u"shareBody"_s);
    // The background picture covers the whole content, stretched both ways, and scrolls with it.
    m_background = new NetworkImage(m_body);
    m_background->setObjectName(u"inviteBackground"_s);
    m_background->setFit(NetworkImage::Fit::Fill);
    // The picture lies under the whole page and is only decoration, so it must not take clicks or
    // presses.
    m_background->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_background->setVisible(false);
    // Shown only while a picture is loaded; in every other state the navy of the body stays
    // visible.
    connect(m_background, &NetworkImage::stateChanged, this, [this](NetworkImage::State state) {
        m_background->setVisible(state == NetworkImage::State::Loaded);
    });
    // The background is in no layout, so the filter has to give it the body's size at every
    // resize.
    m_body->installEventFilter(this);

    auto *content = new QVBoxLayout(m_body);
    content->setContentsMargins(Style::kInvitePageInsetX, Style::kInvitePageInsetY, Style::kInvitePageInsetX,
                                Style::kInvitePageInsetY);
    content->setSpacing(0);

    auto *box = new QFrame(m_body);
    box->setObjectName(u"inviteBox"_s);
    box->setStyleSheet(u"#inviteBox { background: %1; border-radius: %2px; }"_s.arg(
        Style::css(Style::kInviteFrameColor), QString::number(Style::kInviteBoxRadius)));
    auto *boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(Style::kInviteBoxInset, Style::kInviteBoxInset, Style::kInviteBoxInset,
                                  Style::kInviteBoxInset);
    boxColumn->setSpacing(Style::kInviteTextBoxInset);
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    auto *face = new QLabel(box);
    face->setPixmap(Icons::pixmap(u"face"_s, Style::kTitleBarIconSize - 4, Qt::white));
    row->addWidget(face, 0, Qt::AlignTop);
    auto *rules = new QLabel(u"推广说明："_s, box);
    rules->setFont(Fonts::text(Style::kBodyFontSize + 1, QFont::Bold));
    rules->setStyleSheet(u"color: white;"_s);
    row->addWidget(rules, 0, Qt::AlignTop);
    // The layout already puts its own spacing between the two labels, so the spacer adds only what
    // is left: 4 pixels from the row plus kInviteCodeGap - 4 make kInviteCodeGap.
    row->addSpacing(Style::kInviteCodeGap - row->spacing());
    m_codeLabel = new WrapLabel(box);
    m_codeLabel->setObjectName(u"inviteCodeLabel"_s);
    m_codeLabel->setFont(Fonts::text(Style::kBodyFontSize + 1, QFont::Bold));
    m_codeLabel->setStyleSheet(u"color: %1;"_s.arg(QColor::fromRgba(Style::kRedColor).name()));
    row->addWidget(m_codeLabel, 1);
    boxColumn->addLayout(row);

    auto *textBox = new QFrame(box);
    textBox->setObjectName(u"inviteTextBox"_s);
    textBox->setStyleSheet(u"#inviteTextBox { background: %1; border-radius: %2px; }"_s.arg(
        Style::css(Style::kNavyColor), QString::number(Style::kInviteTextBoxRadius)));
    auto *textColumn = new QVBoxLayout(textBox);
    textColumn->setContentsMargins(Style::kInviteTextBoxInset, Style::kInviteTextBoxInset,
                                   Style::kInviteTextBoxInset, Style::kInviteTextBoxInset);
    m_textLabel = new WrapLabel(textBox);
    m_textLabel->setObjectName(u"inviteTextLabel"_s);
    m_textLabel->setFont(Fonts::text(Style::kInviteTextFontSize));
    m_textLabel->setStyleSheet(u"color: white;"_s);
    m_textLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    textColumn->addWidget(m_textLabel);
    boxColumn->addWidget(textBox);
    content->addWidget(box);

    content->addSpacing(Style::kInvitePageInsetY);
    // The card gets the same share address that copyUrl puts on the clipboard. It does not depend
    // on the two calls, so the card is complete before they answer.
    m_qrCard = new ShareQrCard(QString::fromUtf8(BuildSettings::kShareUrl),
                               QUrl(QString::fromUtf8(BuildSettings::kInviteIconUrl)), m_body);
    connect(m_qrCard, &ShareQrCard::menuRequested, this, &Share::openActions);
    content->addWidget(m_qrCard);
    content->addStretch();

    scroll->setWidget(m_body);
    // Puts the picture behind its siblings, the box and the QR card, which would otherwise depend
    // on the order of creation.
    m_background->lower();
    // The address is set after stateChanged is connected, so that no change of state is missed.
    m_background->setUrl(QUrl(QString::fromUtf8(BuildSettings::kInviteBackgroundUrl)));
    // Gives the labels their first texts; until the code arrives the brackets are shown empty, as
    // 【】.
    refresh();
}

void Share::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (m_fetched)
        return;
    // Set as soon as the calls start, whatever their outcome, so a later show event neither
    // repeats them nor moves the focus.
    m_fetched = true;
    m_scroll->setFocus(); // the page, not the back control, takes the keys first
    // Both at once; each fills its own field whenever it arrives.
    getInviteInfo();
    getMyUrl();
}

// Only looks at the resize and passes the event on, so the body still handles it itself.
bool Share::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_body && event->type() == QEvent::Resize)
        m_background->setGeometry(m_body->rect());
    return QWidget::eventFilter(watched, event);
}

// A reply without a text leads to an empty rules text, which also replaces one shown before.
void Share::getInviteInfo() {
    HttpUtils::instance().get(u"/ssr-invite/inviteInfo"_s, this, [this](const BaseResponse &res) {
        m_inviteText = readInviteText(res.data);
        refresh();
    });
}

void Share::getMyUrl() {
    HttpUtils::instance().get(u"/ssr-invite/myUrl"_s, this, [this](const BaseResponse &res) {
        m_inviteCode = readInviteCode(res.data);
        refresh();
        DebugLog::write(u"二维码地址："_s + WrapLabel::capped(m_inviteCode));
    });
}

// Writes both labels from the stored fields each time, so a reply for one leaves the other as it
// was.
void Share::refresh() {
    m_codeLabel->setShownText(u"我的邀请码：【"_s + m_inviteCode + u"】"_s);
    m_textLabel->setShownText(m_inviteText);
}

void Share::openActions() {
    // m_sheet is a QPointer and turns null when the sheet is destroyed, which lets the next
    // request open a new one.
    if (m_sheet)
        return; // a long press and a right click together open one sheet
    // The positions follow the order of this list: 0 saves, any other copies. A new entry needs
    // its own branch in the callback.
    m_sheet = ActionSheet::open(this, u"请选择"_s, {u"保存二维码"_s, u"复制连接"_s}, [this](int position) {
        if (position == 0)
            saveQrCode();
        else
            copyUrl();
    });
}

// Only builds the name and does not look at the disk; saveQrCode finds the free one by counting
// up. Attempt 1 gives the plain name, attempt 2 the one ending in " (2)".
QString Share::freeFileName(const QString &dir, int attempt) {
    const QString name =
        attempt <= 1 ? u"Norvel推广二维码.png"_s : u"Norvel推广二维码 (%1).png"_s.arg(attempt);
    return QDir(dir).filePath(name);
}

void Share::saveQrCode() {
    DebugLog::write(u"长按推广码>>>"_s);
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Taken once before the loop, so every attempt writes the same picture.
    const QImage picture = m_qrCard->picture();
    // mkpath creates the folder if it is missing and also succeeds when it is already there.
    if (dir.isEmpty() || !QDir().mkpath(dir)) {
        DebugLog::write(u"二维码保存失败：图片文件夹不可用 "_s + dir);
        UserFeedback::current()->showError(u"二维码保存失败"_s);
        return;
    }
    // NewOnly opens a file only if nobody else has it yet, so an existing picture is never overwritten, not
    // even one that appears between a check and the write.
    for (int attempt = 1; attempt <= kMaxSaveAttempts; ++attempt) {
        QFile file(freeFileName(dir, attempt));
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // A name that is taken leads to the next attempt. Any other reason, such as a folder
            // without write permission, would fail for the other names too, so the save ends
            // there.
            if (file.exists())
                continue;
            DebugLog::write(u"二维码保存失败："_s + file.fileName() + u" "_s + file.errorString());
            UserFeedback::current()->showError(u"二维码保存失败"_s);
            return;
        }
        QImageWriter writer(&file, "png");
        // QFile buffers its writes, so a full disk may show only at the flush; a successful write
        // alone does not prove that the bytes went out.
        const bool written = writer.write(picture) && file.flush();
        file.close();
        if (!written || file.error() != QFileDevice::NoError) {
            DebugLog::write(u"二维码保存失败："_s + file.fileName() + u" "_s + writer.errorString());
            // The file was created by this attempt, so removing it clears a partial picture
            // without touching an older one.
            file.remove();
            UserFeedback::current()->showError(u"二维码保存失败"_s);
            return;
        }
        DebugLog::write(u"二维码已保存："_s + file.fileName());
        UserFeedback::current()->showSuccess(u"二维码已保存到图片文件夹："_s + QFileInfo(file).fileName());
        return;
    }
    // Reached only when every name up to the one ending in " (1000)" already exists.
    DebugLog::write(u"二维码保存失败：图片文件夹里同名文件过多 "_s + dir);
    UserFeedback::current()->showError(u"二维码保存失败"_s);
}

void Share::copyUrl() {
    const QString url = QString::fromUtf8(BuildSettings::kShareUrl);
    QClipboard *clipboard = QGuiApplication::clipboard();
    // setText returns no result, so reading the text back is the way to learn whether it arrived.
    clipboard->setText(url);
    // The system clipboard can be held by another program; say so rather than claim success.
    if (clipboard->text() != url) {
        DebugLog::write(u"复制连接失败：剪贴板不可用"_s);
        UserFeedback::current()->showError(u"链接复制失败，请重试"_s);
        return;
    }
    UserFeedback::current()->showSuccess(u"链接复制成功！"_s);
}

void Share::openRecords() {
    // Does nothing when the page is not inside a navigator.
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(new ShareList);
}
