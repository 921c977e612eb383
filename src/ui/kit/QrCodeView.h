#pragma once

#include <QList>
#include <QWidget>

// A QR code of a text: UTF-8 bytes in byte mode, error-correction level M, version 3 (29 × 29 modules)
// or, for a text that does not fit version 3, the smallest version that holds it. Dark modules are drawn
// with rounded outer corners on a white square of 250 × 250.
class QrCodeView : public QWidget {
    Q_OBJECT
public:
    explicit QrCodeView(const QString &text = {}, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }

    // The modules, row by row (true is dark); empty when the text cannot be encoded at all.
    const QList<QList<bool>> &modules() const { return m_modules; }
    int version() const { return m_version; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool dark(int x, int y) const;

    QString m_text;
    QList<QList<bool>> m_modules;
    int m_version = 0;
};
