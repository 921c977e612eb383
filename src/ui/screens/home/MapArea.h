#pragma once

#include <QImage>
#include <QWidget>

class MyHomePageState;
class PowerButton;
class V2rayTypeSelectPage;

// The map of the home screen, tinted by the connection, with the mode button and the power button over
// its lower part.
class MapArea : public QWidget {
    Q_OBJECT
public:
    static inline const QString kMapPath = QStringLiteral(":/assets/map.png");

    explicit MapArea(MyHomePageState &state, QWidget *parent = nullptr);

    void setConnected(bool connected);
    V2rayTypeSelectPage *modeButton() const { return m_mode; }
    PowerButton *powerButton() const { return m_power; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage tintedMap(qreal devicePixelRatio) const;

    QImage m_tinted; // at the size it is shown, made again when the look or the screen changes
    QSize m_mapSize;
    bool m_connected = false;
    V2rayTypeSelectPage *m_mode;
    PowerButton *m_power;
};
