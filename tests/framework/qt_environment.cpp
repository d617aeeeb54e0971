// One QApplication for the GUI tests (offscreen), with the program's defaults.
#include <gtest/gtest.h>

#include <QApplication>

#include "framework/form.h"
#include "test_support/offscreen.h"

namespace {
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // argc and argv are static because QApplication needs them to stay valid for as long as it
        // exists.
        static int argc = 1;
        static char name[] = "test_framework_ui";
        static char* argv[] = {name, nullptr};
        // Chosen before QApplication is built, because the platform is picked during construction.
        tallyra::test::useOffscreenScreen();
        app_ = new QApplication(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Tallyra"));
        tallyra::applyProgramDefaults();
    }
    void TearDown() override {
        delete app_;
        app_ = nullptr;
    }

private:
    QApplication* app_ = nullptr;
};

// Registered during static initialization, so gtest runs SetUp before the first test. gtest owns
// the environment object.
const auto* registered = ::testing::AddGlobalTestEnvironment(new QtEnvironment);
}  // namespace
