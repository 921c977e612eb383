#include "core/api/Api.h"

#include "core/api/HttpUtils.h"
#include "core/common/BuildSettings.h"
#include "core/common/DebugLog.h"

#include <QCoreApplication>

#include <memory>
#include <optional>

namespace {
struct ApiState {
    std::optional<QList<ApiModal>> candidatesForTests;
    QString baseUrl = QString::fromUtf8(BuildSettings::kBaseUrlStart);
    bool chosen = false;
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

// One step of the walk: probe candidate `index`, then either choose it or go on with the next.
void probeFrom(std::shared_ptr<const QList<ApiModal>> candidates, qsizetype index, int generation) {
    if (index >= candidates->size() || state().chosen || state().generation != generation)
        return;
    const ApiModal candidate = candidates->at(index);
    HttpUtils::isIPAndPortReachable(
        candidate.host, candidate.port, QCoreApplication::instance(),
        [candidates, index, candidate, generation](bool reachable) {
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
    probeFrom(std::make_shared<const QList<ApiModal>>(apiList()), 0, state().generation);
}

void Api::setApiListForTests(const QList<ApiModal> &candidates) {
    state().candidatesForTests = candidates;
}

void Api::setBaseUrlForTests(const QString &url) {
    state().baseUrl = url;
}

void Api::resetForTests() {
    const int next = state().generation + 1;
    state() = ApiState{};
    state().generation = next;
}
