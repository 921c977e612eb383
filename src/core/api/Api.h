#pragma once

#include "core/api/ApiModal.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// The candidate API hosts and the process-wide base address chosen among them at start-up.
namespace Api {
// The candidates from the build settings, in the order they are probed.
QList<ApiModal> apiList();
// "http://" + host + ":" + port + "/ssr" of the chosen host, or the start value until one is chosen.
QString baseUrl();
// Probes the candidates in order, without waiting, and takes the first that accepts a TCP connection.
// The base address is set at most once per run; nothing is reported to the caller.
void initBaseUrl();
// Runs `done` on a later turn once the probe has ended: with true when it chose a host, false when no
// candidate answered. Never once `context` is destroyed; waits for a probe that has not started yet.
void whenProbed(QObject *context, std::function<void(bool chosen)> done);

// Test hooks: a list of local listeners instead of the build's hosts, a base address pointing at a local
// server, and the state of a fresh run.
void setApiListForTests(const QList<ApiModal> &candidates);
void setBaseUrlForTests(const QString &url);
void resetForTests();
} // namespace Api
