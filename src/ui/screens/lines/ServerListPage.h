#pragma once

#include <QWidget>

// Every line of the service as a row; picking one stores it and closes the page.
class ServerListPage : public QWidget {
    Q_OBJECT
public:
    explicit ServerListPage(QWidget *parent = nullptr);
};
