/*
 * Looks up an account by its e-mail, shows it on a card and tops it up. findUser() sends the
 * search and showUser() puts the reply into m_email, m_createTime and m_dueDate, from which
 * refresh() fills the labels. topUp() acts on m_email, then showToppedUp() reloads the card
 * through refData() before confirming. Searches and top-ups can overlap: m_lookUp numbers the
 * searches, m_searching and m_toppingUp lock the top-up buttons, and m_toppedUpDuringSearch holds
 * a finished top-up until the search has answered.
 */
#include "ui/screens/admin/AdminPage.h"

#include "core/api/HttpUtils.h"
#include "core/common/AppCommon.h"
#include "core/common/DebugLog.h"
#include "core/common/UserFeedback.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/PageTitleBar.h"
#include "ui/kit/Style.h"
#include "ui/kit/WrapLabel.h"
#include "ui/screens/admin/AdminUserReader.h"

#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleHints>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

namespace {
// The password is never read from the record; this only says that the account has one.
const QString kPasswordMask = u"••••••"_s;

QPushButton *button(const QString &text, const QString &name, QWidget *parent) {
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setFont(Fonts::text(Style::kBodyFontSize));
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(Style::kButtonHeight - 8);
    // %2 serves as both the text colour and the focus border, so the two change together.
    b->setStyleSheet(
        u"QPushButton { background: %1; color: %2; border: none; border-radius: %3px; padding: 0 14px; }"
        u"QPushButton:focus { border: 2px solid %2; } QPushButton:pressed { background: %4; }"
        u"QPushButton:disabled { background: %5; color: %6; }"_s.arg(
            QColor::fromRgba(Style::kYellowColor).name(), QColor::fromRgba(Style::kNearBlackColor).name(),
            QString::number(Style::kFieldRadius), QColor::fromRgba(Style::kAmberColor).name(),
            QColor::fromRgba(Style::kLightGreyColor).name(), QColor::fromRgba(Style::kGrey600Color).name()));
    return b;
}
} // namespace

AdminPage::AdminPage(QWidget *parent) : QWidget(parent) {
    setObjectName(u"adminPage"_s);
    // A QWidget subclass paints a style sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(u"#adminPage { background: %1; }"_s.arg(QColor::fromRgba(Style::kPageGreyColor).name()));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new PageTitleBar(u"系统管理员"_s, QColor::fromRgba(Style::kYellowColor),
                                       QColor::fromRgba(Style::kNearBlackColor), this));

    auto *body = new QVBoxLayout;
    body->setContentsMargins(Style::kAdminInset, Style::kAdminInset, Style::kAdminInset, Style::kAdminInset);
    body->setSpacing(Style::kAdminRowGap);
    column->addLayout(body, 1);

    m_search = new QLineEdit(this);
    m_search->setObjectName(u"accountField"_s);
    m_search->setPlaceholderText(u"请输入用户登录账号"_s);
    m_search->setAccessibleName(u"请输入用户登录账号"_s);
    m_search->setFont(Fonts::text(Style::kBodyFontSize + 1));
    m_search->setMinimumHeight(Style::kFieldHeight);
    m_search->setStyleSheet(u"QLineEdit { background: white; border: 1px solid %1; border-radius: %2px; "
                            u"padding: 0 10px; } QLineEdit:focus { border: 2px solid %3; }"_s.arg(
                                QColor::fromRgba(Style::kDividerColor).name(),
                                QString::number(Style::kFieldRadius),
                                QColor::fromRgba(Style::kAmberColor).name()));
    connect(m_search, &QLineEdit::returnPressed, this, &AdminPage::findUser);
    body->addWidget(m_search);

    auto *find = button(u"查询用户信息"_s, u"findButton"_s, this);
    find->setMinimumHeight(Style::kButtonHeight);
    connect(find, &QPushButton::clicked, this, &AdminPage::findUser);
    body->addWidget(find);

    auto *card = new QFrame(this);
    card->setObjectName(u"userCard"_s);
    card->setStyleSheet(u"#userCard { background: white; border-radius: %1px; }"_s.arg(Style::kCardRadius));
    auto *shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(Style::kAdminShadowBlur);
    shadow->setOffset(0, Style::kAdminShadowOffset);
    shadow->setColor(QColor::fromRgba(Style::kAdminShadowColor));
    card->setGraphicsEffect(shadow);
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(Style::kAdminCardPadding, Style::kAdminCardPadding,
                                   Style::kAdminCardPadding, Style::kAdminCardPadding);
    cardColumn->setSpacing(Style::kAdminRowGap);
    // Adds one label to the card; the labels stand in the order of the calls.
    const auto row = [&](const QString &name) {
        auto *label = new WrapLabel(card);
        label->setObjectName(name);
        label->setFont(Fonts::text(Style::kBodyFontSize + 1));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        cardColumn->addWidget(label);
        return label;
    };
    m_emailLabel = row(u"emailLabel"_s);
    m_passwordLabel = row(u"passwordLabel"_s);
    m_createLabel = row(u"createTimeLabel"_s);
    m_dueLabel = row(u"dueDateLabel"_s);
    auto *buttons = new QHBoxLayout;
    const QStringList names{u"月份充值"_s, u"季度充值"_s, u"年度充值"_s};
    // Periods are 1, 2 and 3 in the order of the names, so reordering the names would change what
    // each button asks for.
    for (int i = 0; i < names.size(); ++i) {
        auto *b = button(names.at(i), u"topUp%1"_s.arg(i + 1), card);
        connect(b, &QPushButton::clicked, this, [this, i] { topUp(i + 1); });
        buttons->addWidget(b, 1);
        m_topUpButtons.append(b);
    }
    cardColumn->addLayout(buttons);
    body->addWidget(card);
    body->addStretch();
    refresh();
}

void AdminPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Only the first show takes the focus to the field; later ones leave it alone.
    if (!m_shown)
        m_search->setFocus();
    m_shown = true;
}

void AdminPage::findUser() {
    // Spaces around the address are dropped, so a field of blanks counts as empty and sends
    // nothing.
    const QString account = m_search->text().trimmed();
    DebugLog::write(u"账号信息>>>"_s + account);
    if (account.isEmpty()) {
        UserFeedback::current()->showError(u"请输入用户登录账号"_s);
        return;
    }
    const int lookUp = ++m_lookUp;
    setSearching(true);
    HttpUtils::instance().get(ApiPath(u"/ssr-user/findByEmail"_s).arg(account), this,
                              [this, lookUp](const BaseResponse &res) {
                                  // With searches 1 and 2 under way, answer 1 finds m_lookUp at 2
                                  // and is ignored. It also leaves m_searching set, because search
                                  // 2 is still to answer.
                                  if (lookUp != m_lookUp)
                                      return;
                                  setSearching(false);
                                  showUser(res);
                                  if (m_toppedUpDuringSearch) {
                                      // The slot is emptied as it is read, so the next search does
                                      // not confirm the same top-up again. showUser() has run
                                      // first, so showToppedUp() compares against the account now
                                      // on the card.
                                      const ToppedUp done = *std::exchange(m_toppedUpDuringSearch, {});
                                      showToppedUp(done.email, done.confirmation);
                                  }
                              });
}

void AdminPage::topUp(int period) {
    // m_email is empty until a search finds a record, and again after one finds none.
    if (m_email.isEmpty()) {
        UserFeedback::current()->showError(u"请先查询用户信息！"_s);
        return;
    }
    // Catches a double click whose first press was already answered before the second. With an
    // interval of 400 ms, a press for the same period after 250 ms is dropped, while one for
    // another period goes through if no top-up is running.
    const bool sameWish =
        period == m_lastTopUpPeriod && m_lastTopUpPress.isValid() &&
        m_lastTopUpPress.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval();
    if (m_toppingUp || sameWish)
        return;
    // Recorded only for presses that are sent, so dropped ones do not prolong the interval.
    m_lastTopUpPeriod = period;
    m_lastTopUpPress.start();
    // After a successful reply this stays set until showToppedUp() has finished, so only one
    // top-up is open at a time.
    setToppingUp(true);
    // The e-mail the service returned, not whatever is in the search field now.
    const QString email = m_email;
    HttpUtils::instance().get(ApiPath(u"/ssr-user/topUp"_s).arg(email).arg(QString::number(period)), this,
                              [this, email](const BaseResponse &res) {
                                  if (res.statusCode != 200) {
                                      setToppingUp(false);
                                      AppCommon::dealRes(res, {});
                                      return;
                                  }
                                  // The service's own text wins; the fixed one stands in when it
                                  // is empty.
                                  const QString confirmation =
                                      res.statusText.isEmpty() ? u"充值成功"_s : res.statusText;
                                  // The search under way is what the user looks at next: its card comes
                                  // first.
                                  if (m_searching) {
                                      // m_toppingUp stays set, so no second top-up can overwrite
                                      // this slot. findUser() picks it up after showing its reply.
                                      m_toppedUpDuringSearch = ToppedUp{email, confirmation};
                                      return;
                                  }
                                  showToppedUp(email, confirmation);
                              });
}

void AdminPage::showToppedUp(const QString &email, const QString &confirmation) {
    // The confirmation comes with the new end date, unless the reload had its own message.
    auto confirm = [this, confirmation](bool told) {
        // After a successful top-up the buttons are released only here: once the reload has
        // answered, or at once when there is none.
        setToppingUp(false);
        if (!told)
            UserFeedback::current()->showSuccess(confirmation);
    };
    // A search answered meanwhile put another account on the card: nothing of the top-up to show there.
    if (m_email.compare(email, Qt::CaseInsensitive) != 0) {
        confirm(false);
        return;
    }
    // The card still shows the account topped up; letter case is ignored in that comparison.
    refData(m_email, confirm);
}

void AdminPage::refData(const QString &email, std::function<void(bool told)> done) {
    // Read, not raised: a reload must not make a running search stale, while a search started
    // after it changes m_lookUp and wins.
    const int searches = m_lookUp;
    HttpUtils::instance().get(ApiPath(u"/ssr-user/findByEmail"_s).arg(email), this,
                              [this, searches, done = std::move(done)](const BaseResponse &res) {
                                  // A search sent meanwhile supersedes the reload, not the confirmation.
                                  if (searches != m_lookUp) {
                                      // The reload told the user nothing, so the confirmation is
                                      // still shown.
                                      done(false);
                                      return;
                                  }
                                  // showUser() runs first, so the card holds the new end date
                                  // before done() speaks.
                                  done(showUser(res));
                              });
}

void AdminPage::setToppingUp(bool toppingUp) {
    m_toppingUp = toppingUp;
    enableTopUps();
}

// While a search runs the card may be about to show another account: a top-up pressed then would go to
// the account leaving the card, and its confirmation would stand over the one arriving.
void AdminPage::setSearching(bool searching) {
    m_searching = searching;
    enableTopUps();
}

void AdminPage::enableTopUps() {
    // Both must be clear: a search that ends during a top-up does not release the buttons.
    for (QPushButton *b : std::as_const(m_topUpButtons))
        b->setEnabled(!m_toppingUp && !m_searching);
}

// Returns whether the outcome counts as already told to the user, which refData() passes on so
// that no confirmation follows a message.
bool AdminPage::showUser(const BaseResponse &res) {
    // A refusal (a caller who is no administrator) or a failed request says why; the card keeps its user.
    if (res.statusCode != 200) {
        AppCommon::dealRes(res, {});
        return true;
    }
    if (res.data.isUndefined()) {
        UserFeedback::current()->showError(u"未查询到用户信息！"_s);
        // Clearing m_email also makes topUp() refuse until another search succeeds.
        m_email.clear();
        m_createTime.clear();
        m_dueDate.clear();
        refresh();
        return true;
    }
    const std::optional<AdminUser> user = readAdminUser(res.data);
    if (!user)
        return false; // a text in place of a record: nothing to show, nothing to say
    // From here on topUp() goes to this account, whatever the search field says.
    m_email = user->email;
    m_createTime = user->createTime;
    m_dueDate = user->dueDate;
    refresh();
    return false;
}

void AdminPage::refresh() {
    m_emailLabel->setShownText(u"用户账号："_s + m_email);
    // The mask is a constant, shown only when there is an account, so its length tells nothing
    // about the password.
    m_passwordLabel->setShownText(u"用户密码："_s + (m_email.isEmpty() ? QString() : kPasswordMask));
    m_createLabel->setShownText(u"注册时间："_s + m_createTime);
    m_dueLabel->setShownText(u"到期时间："_s + m_dueDate);
}
