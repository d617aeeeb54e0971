// Program entry: the start-up settings, the application object, the error
// handler and the main window's message loop, which returns when the main
// window has closed.
#include <QApplication>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/date.h"
#include "framework/form.h"
#include "framework/qtext.h"
#include "shell/errorforms.h"
#include "shell/errorsys.h"
#include "shell/frmmain.h"
#include "shell/shellclasses.h"

namespace tallyra {
namespace {

// Stands in for the data services until they are wired in: no company can be opened.
class NoServices : public ShellServices {
public:
    bool Conectar() override { return true; }
    bool AbrirEmpresa(const std::string&) override { return false; }
    bool CerrarEmpresa() override { return true; }
    bool SeleccionarEmpresa() override { return false; }
    void Terminar() override {}
    bool HayEmpresaActiva() override { return false; }
    std::string FicheroEmpresa() override { return {}; }
    int Periodo() override { return 0; }
    DataConnection* oDSEmp() override { return nullptr; }
    bool EstablecerDefecto(const std::string&) override { return false; }
    int DBVersion() override { return 13; }
    bool lUserReadOnly() override { return false; }
    bool lUserAdmin() override { return true; }
    bool lUserSuper() override { return true; }
    bool lUserNoExport() override { return false; }
    std::int32_t FecRangoIni() override { return kEmptyDay; }
    std::int32_t FecRangoFin() override { return kEmptyDay; }
    bool GrabaRangoTrabajo(std::int32_t, std::int32_t) override { return false; }
    bool ExisteAsiento(std::int64_t) override { return false; }
    bool ExisteFacturaEnAsiento(std::int64_t) override { return false; }
};

}  // namespace
}  // namespace tallyra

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
        registerShellClasses();
        WidgetErrorUi errorWindows;
        struct Installed {
            explicit Installed(ErrorUi* ui) { setErrorUi(ui); }
            ~Installed() { setErrorUi(nullptr); }
        } installed(&errorWindows);
        TFrmMain window([] { return std::make_unique<NoServices>(); });
        errorWindows.setMainWindow(&window);
        std::vector<std::string> args;
        for (int i = 1; i < argc; ++i) args.push_back(fromQString(QString::fromLocal8Bit(argv[i])));
        window.show();
        window.FormInitialize(args);
        return app.exec();
    });
}
