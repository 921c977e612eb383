#pragma once

#include "ui/kit/Pressable.h"

#include <QPoint>
#include <QTimer>

class NetworkImage;
class QrCodeView;

// The QR card of the invitation page: the product's name and icon over the QR code of the share address,
// inside its translucent frame. The whole card asks for its actions by a long press, a right click, the
// context-menu key, or Space/Enter and the Press action of screen readers; a short click does nothing.
class ShareQrCard : public Pressable {
    Q_OBJECT
public:
    ShareQrCard(const QString &shareUrl, const QUrl &iconUrl, QWidget *parent = nullptr);

    QrCodeView *qrCode() const { return m_qr; }
    NetworkImage *icon() const { return m_icon; }
    // The card as a picture of its own, at least at twice its size so that a saved code stays sharp.
    QImage picture() const;

signals:
    void menuRequested();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QrCodeView *m_qr;
    NetworkImage *m_icon;
    QTimer m_longPress;
    QPoint m_pressPos;
    bool m_picturing = false;
};
