// Program entry: the start-up settings, the application object, the error
// handler and the main window's message loop, which returns when the main
// window has closed.
#include <QApplication>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/programclasses.h"
#include "framework/form.h"
#include "framework/qtext.h"
#include "shell/errorforms.h"
#include "shell/contashellservices.h"
#include "shell/errorsys.h"
#include "shell/frmmain.h"

int main(int argc, char** argv) {
    using namespace tallyra;
    return runGuarded([&] {
        installErrorHandler();
        // The form scale of the settings applies from the application's creation.
        bool automatic = false;
        double scale = startupScaleFactor(UserSettings(), &automatic);
        if (!automatic && scale != 1.0) qputenv("QT_SCALE_FACTOR", QByteArray::number(scale));
        GuardedApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Tallyra"));
        applyProgramDefaults();
        registerProgramClasses();
        WidgetErrorUi errorWindows;
        struct Installed {
            explicit Installed(ErrorUi* ui) { setErrorUi(ui); }
            ~Installed() { setErrorUi(nullptr); }
        } installed(&errorWindows);
        TFrmMain window([] { return std::make_unique<ContaShellServices>(); });
        errorWindows.setMainWindow(&window);
        std::vector<std::string> args;
        for (int i = 1; i < argc; ++i) args.push_back(fromQString(QString::fromLocal8Bit(argv[i])));
        window.show();
        window.FormInitialize(args);
        // A data root that could not be set up was explained to the user.
        if (window.StartFailed()) return 1;
        return app.exec();
    });
}
