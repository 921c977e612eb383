#pragma once

#include <QJsonObject>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// The one proxy-core process that serves every line. It runs through the core launcher, but under its own
// process name: the client ends every process named "xray" before it connects, and must not end the lines.
class LineCore : public QObject {
    Q_OBJECT
public:
    explicit LineCore(QObject *parent = nullptr);
    ~LineCore() override;

    // The launcher given on the command line, else xray-core/xray in the working directory or in a folder
    // above the service's executable. Empty when none is found.
    static QString findLauncher(const QString &configured);

    // Writes the configuration and starts the core; the core opens its ports shortly after.
    bool start(const QString &launcher, const QJsonObject &config, QString *error);
    void stop();
    bool isRunning() const;
    QString configPath() const;

signals:
    void outputLine(const QString &line);
    void exited(int exitCode);

private:
    QTemporaryDir m_dir;
    QProcess *m_process = nullptr;
};
