// The floor of the start-up benchmark: the least a Qt Widgets program can show, one Chinese label.
#include <QApplication>
#include <QLabel>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("正在加载服务器线路信息."));
    label.resize(400, 300);
    label.show();
    return QApplication::exec();
}
