#pragma once

#include <QWidget>

// The invitation screen.
class Share : public QWidget {
    Q_OBJECT
public:
    explicit Share(QWidget *parent = nullptr);
};
