// Program entry: the application object, the error handler and the main
// window's message loop.
#include <QMainWindow>

#include "shell/errorforms.h"
#include "shell/errorsys.h"

int main(int argc, char** argv) {
    using namespace tallyra;
    return runGuarded([&] {
        installErrorHandler();
        GuardedApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Tallyra"));
        WidgetErrorUi errorWindows;
        struct Installed {
            explicit Installed(ErrorUi* ui) { setErrorUi(ui); }
            ~Installed() { setErrorUi(nullptr); }
        } installed(&errorWindows);
        QMainWindow window;
        errorWindows.setMainWindow(&window);
        window.setWindowTitle(QStringLiteral("Tallyra"));
        window.resize(1024, 700);
        window.show();
        return app.exec();
    });
}
