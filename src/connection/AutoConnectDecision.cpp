/*
 * Tests the facts in a fixed order and lets the first failing one choose the message, so someone
 * with neither login nor line hears only about the login.
 */
#include "connection/AutoConnectDecision.h"

#include "connection/MyHomePageState.h"

namespace {
AutoConnectDecision refused(const QString &why) {
    return {false, AutoConnectDecision::kFailedText.arg(why)};
}
} // namespace

AutoConnectDecision AutoConnectDecision::decide(const Facts &facts) {
    if (!facts.loggedIn)
        return refused(kNotLoggedIn);
    if (!facts.lineStored)
        return refused(MyHomePageState::kNoLineToast);
    if (!facts.probeChose)
        return refused(kProbeFailed);
    switch (facts.account) {
    case Facts::Account::Valid:
        return {true, QString()};
    case Facts::Account::Expired:
        return refused(kAccountExpired);
    case Facts::Account::LoginExpired:
        return refused(kLoginExpired);
    case Facts::Account::Unknown:
        break;
    }
    // Only Unknown gets here; the general text stands in when the service gave no words.
    return refused(facts.accountError.isEmpty() ? kAccountUnknown : facts.accountError);
}
