/*
 * Walks the candidate hosts one at a time and sets the base address to the first that accepts a
 * connection. initBaseUrl() starts the walk, probeFrom() continues it from each probe's callback,
 * and finishProbe() records the outcome and answers the callers queued by whenProbed(). They share
 * one process-wide state, whose generation number stops a walk begun before a reset.
 */
#include "core/api/Api.h"

#include "core/api/HttpUtils.h"
#include "core/common/BuildSettings.h"
#include "core/common/DebugLog.h"

#include <QCoreApplication>
#include <QPair>
#include <QPointer>

#include <memory>
#include <optional>
#include <utility>

namespace {
struct ApiState {
    std::optional<QList<ApiModal>> candidatesForTests;
    QString baseUrl = QString::fromUtf8(BuildSettings::kBaseUrlStart);
    bool chosen = false;
    // Set once the walk has ended, chosen or not.
    std::optional<bool> probed;
    QList<QPair<QPointer<QObject>, std::function<void(bool)>>> waiting;
    // A probe started before resetForTests() must not touch the state of the next run.
    int generation = 0;
};

ApiState &state() {
    static ApiState instance;
    return instance;
}

void writeThreeTimes(const QString &line) {
    for (int i = 0; i < 3; ++i)
        DebugLog::write(line);
}

void finishProbe(bool chosen) {
    state().probed = chosen;
    // The list is taken out before any callback runs, since a callback may call whenProbed() or
    // reset the state and so change the list being iterated. The outcome is already recorded, so
    // such a late caller is answered at once by a queued call.
    const auto waiting = std::exchange(state().waiting, {});
    for (const auto &[context, done] : waiting) {
        if (context)
            done(chosen);
    }
}

// One step of the walk: probe candidate `index`, then either choose it or go on with the next.
void probeFrom(std::shared_ptr<const QList<ApiModal>> candidates, qsizetype index, int generation) {
    if (state().chosen || state().generation != generation)
        return;
    // An empty list ends here at index 0, so waiting callers still get their false. With two
    // candidates, the failure of index 1 leads here with index 2.
    if (index >= candidates->size()) {
        finishProbe(false);
        return;
    }
    const ApiModal candidate = candidates->at(index);
    // The application object must exist by now: with a null context the probe drops its answer,
    // and the walk would stop without finishProbe().
    HttpUtils::isIPAndPortReachable(
        candidate.host, candidate.port, QCoreApplication::instance(),
        [candidates, index, candidate, generation](bool reachable) {
            // Checked again because the state may have changed while the probe ran: another walk
            // may have chosen a host, or a reset may have begun a new run.
            if (state().chosen || state().generation != generation)
                return;
            if (!reachable) {
                writeThreeTimes(QStringLiteral("×××××××××请求地址【") + candidate.host +
                                QStringLiteral("】验证不通过：") + state().baseUrl);
                probeFrom(candidates, index + 1, generation);
                return;
            }
            state().baseUrl = QStringLiteral("http://") + candidate.host + u':' +
                              QString::number(candidate.port) + QStringLiteral("/ssr");
            state().chosen = true;
            writeThreeTimes(QStringLiteral(">>>>>>>>请求地址【") + candidate.host +
                            QStringLiteral("】验证通过：") + state().baseUrl);
            finishProbe(true);
        });
}
} // namespace

QList<ApiModal> Api::apiList() {
    if (state().candidatesForTests)
        return *state().candidatesForTests;
    QList<ApiModal> candidates;
    for (const char *host : BuildSettings::kApiHosts)
        candidates.append({QString::fromUtf8(host), BuildSettings::kApiPort});
    return candidates;
}

QString Api::baseUrl() {
    return state().baseUrl;
}

void Api::initBaseUrl() {
    // The walk owns its copy of the list, so replacing the test candidates midway does not shift
    // the indexes.
    probeFrom(std::make_shared<const QList<ApiModal>>(apiList()), 0, state().generation);
}

// For an ended walk, the outcome is looked up when the queued call runs; a reset in between leaves
// it empty, which counts as false.
void Api::whenProbed(QObject *context, std::function<void(bool chosen)> done) {
    if (!state().probed) {
        state().waiting.append({QPointer<QObject>(context), std::move(done)});
        return;
    }
    // On a later turn, as every answer of the client comes.
    QMetaObject::invokeMethod(
        context, [done = std::move(done)] { done(state().probed.value_or(false)); }, Qt::QueuedConnection);
}

void Api::setApiListForTests(const QList<ApiModal> &candidates) {
    state().candidatesForTests = candidates;
}

void Api::setBaseUrlForTests(const QString &url) {
    state().baseUrl = url;
}

void Api::resetForTests() {
    // Read before the state is replaced, because a fresh ApiState starts at 0: a walk begun under
    // 0 must meet 1 afterwards, not 0 again.
    const int next = state().generation + 1;
    state() = ApiState{};
    state().generation = next;
}
