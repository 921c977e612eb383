#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QWidget>

class LogBuffer;
class LogModel;
class QLineEdit;
class QLabel;
class QListView;
class QPushButton;

// "操作日志": the client's recent log lines, newest at the bottom, with a filter, copy and save. The list
// follows new lines while it is scrolled to the bottom and stays on the lines the user scrolled to
// otherwise.
class LogPage : public QWidget {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("操作日志");
    static inline const QString kFilterHint = QStringLiteral("搜索日志");
    static inline const QString kNoMatchText = QStringLiteral("没有匹配的日志");
    static inline const QString kCopyText = QStringLiteral("复制全部");
    static inline const QString kSaveText = QStringLiteral("保存");
    static inline const QString kCopiedToast = QStringLiteral("日志已复制");
    static inline const QString kCopyFailedToast = QStringLiteral("日志复制失败");
    static inline const QString kSavedToast = QStringLiteral("日志已保存");
    static inline const QString kSaveFailedToast = QStringLiteral("日志保存失败");

    explicit LogPage(QWidget *parent = nullptr);
    // For tests and benchmarks: a buffer other than the application's.
    explicit LogPage(LogBuffer &buffer, QWidget *parent = nullptr);

    QListView *view() const { return m_view; }
    LogModel *model() const { return m_model; }

    void copyAll();
    // Opens the save dialog; the lines shown now are what the chosen file receives.
    void save();
    // Writes `lines` to `path` whole or not at all.
    static bool writeLines(const QString &path, const QStringList &lines);
    // "norvel-log-YYYYMMDD-HHMMSS.txt" in the user's documents folder.
    static QString defaultSavePath(const QDateTime &now);

private:
    void followIfAtBottom();
    void keepPlace(int droppedRows);

    LogModel *m_model;
    QLineEdit *m_filter;
    QListView *m_view;
    QLabel *m_noMatch;
    // Whether the view was at its bottom before the last change: then it stays there.
    bool m_following = true;
};
