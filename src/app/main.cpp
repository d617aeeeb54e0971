// Program entry: the application object and the main window's message loop.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tallyra"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tallyra"));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
