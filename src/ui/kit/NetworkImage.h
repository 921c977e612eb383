#pragma once

#include <QPixmap>
#include <QPointer>
#include <QUrl>
#include <QWidget>

class QNetworkAccessManager;
class QNetworkReply;

// An image from an http or https address, loaded without blocking through one cache on disk shared by
// the whole client. A placeholder is drawn while loading and when loading fails.
class NetworkImage : public QWidget {
    Q_OBJECT
public:
    enum class Fit { Contain, Cover, Fill };
    enum class State { Empty, Loading, Loaded, Failed };

    explicit NetworkImage(QWidget *parent = nullptr);
    ~NetworkImage() override;

    void setUrl(const QUrl &url);
    QUrl url() const { return m_url; }
    void setFit(Fit fit);
    State state() const { return m_state; }
    QPixmap pixmap() const { return m_pixmap; }

    static QNetworkAccessManager &network();

signals:
    void stateChanged(NetworkImage::State state);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setState(State state);
    void finished(QNetworkReply *reply);

    QUrl m_url;
    Fit m_fit = Fit::Contain;
    State m_state = State::Empty;
    QPixmap m_pixmap;
    QPointer<QNetworkReply> m_reply;
};
