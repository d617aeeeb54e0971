// The program's main window on a company file of the test's own, with the
// master-data classes registered (and the selector windows installed), a
// recording interaction, a connection of the test's own on the file and
// screenshots into the test output folder.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/interaction.h"
#include "framework/treport.h"
#include "framework/platform.h"
#include "framework/ui_helpers.h"
#include "masterdata/masterdataclasses.h"
#include "services/sqlitecontaservicios.h"
#include "shell/contashellservices.h"
#include "shell/frmabout.h"
#include "shell/frmmain.h"
#include "shell/shell_ui_support.h"
#include "shell/shellclasses.h"
#include "shell/tabsfolder.h"

namespace tallyra::test {

// Every text a report laid out, one item a line.
inline std::string reportText(TReport& rep) {
    std::string all;
    for (const ReportPage& pg : rep.layout().pages)
        for (const ReportItem& it : pg.items) all += it.text + "\n";
    return all;
}

// Leaves the field as the user does, with Tab, and lets the check run.
inline void typeAndTab(QWidget* w, const QString& text) {
    // Focus changes reach only the active window.
    EXPECT_TRUE(test::waitActive(w));
    // Late events (an activation, a deferred refocus) settle first, or they take
    // the focus back between the typing and the Tab on a loaded machine.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    w->setFocus();
    for (int i = 0; i < 3 && test::currentFocus() != w; ++i) {
        QCoreApplication::processEvents();
        w->setFocus();
    }
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->clear();
    typeText(w, text);
    QTest::keyClick(w, Qt::Key_Tab);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

class MasterdataUi : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        registerShellClasses();
        registerMasterdataClasses();
        file = pathToAnsi(root.company());
        window = startProgram(file);
        window->resize(1000, 640);
        ASSERT_TRUE(window->IsEmpresaActiva());
        ASSERT_NE(OSRV, nullptr);
        db = OSRV->NuevaConexion(file);
        ASSERT_TRUE(db->Connect());
    }
    void TearDown() override {
        db.reset();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    template <class Page>
    Page& page(const char* name) {
        window->OpenFolderPage(name);
        auto* p = dynamic_cast<Page*>(window->oFolder->currentWidget());
        EXPECT_NE(p, nullptr);
        return *p;
    }
    // The explorer bar's items for the page shown.
    std::vector<std::string> opciones() {
        std::vector<std::string> out;
        for (TOptionList* l : {window->oExpBar->oOpManten, window->oExpBar->oOpProcs, window->oExpBar->oOpOther})
            for (const std::string& c : l->Captions()) out.push_back(c);
        return out;
    }
    // Runs `act` on the dialog of that class that `abre` opens; a dialog
    // still showing afterwards is cancelled.
    template <class Dialogo>
    void conDialogo(const std::function<void()>& abre, const std::function<void(Dialogo&)>& act) {
        bool visto = false;
        whenModal([&](QWidget* w) {
            auto* dlg = dynamic_cast<Dialogo*>(w);
            ASSERT_NE(dlg, nullptr);
            visto = true;
            act(*dlg);
            if (dlg->isVisible()) dlg->End(kResultCancel);
        });
        abre();
        EXPECT_TRUE(visto);
    }
    static void screenshot(QWidget* w, const char* name) { test::screenshot(w, name); }
    // Lets the deferred work of a key or a focus change run.
    static void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    // Types into the focused field (over what it held), as the user does.
    void escribe(const QString& texto) {
        QWidget* w = test::currentFocus();
        ASSERT_NE(w, nullptr);
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
        test::typeText(w, texto);
    }
    // A key on the focused control, and the deferred work it starts.
    void tecla(int key, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(test::currentFocus(), static_cast<Qt::Key>(key), m);
        settle();
        settle();
    }
    // Alt + the button's letter: the button clicks itself a moment later.
    void pulsa(int letra) {
        tecla(letra, Qt::AltModifier);
        QTest::qWait(250);
        settle();
    }
    // Focus changes reach only the active window.
    void activa() {
        window->activateWindow();
        ASSERT_TRUE(test::waitActive(window.get()));
    }
    // The text of one value of the company file ("" for none).
    std::string valor(const std::string& sql, const Params& p = {}) {
        Value v = db->QueryValue(sql, p);
        return v.isText() ? v.asText() : v.isNumber() ? std::to_string(v.asInteger()) : std::string();
    }
    int shown(const std::string& text) const {
        int n = 0;
        for (const auto& m : ui.messages) n += m.text == text;
        return n;
    }

    DataRoot root;
    ScopedRecordingInteraction ui;
    std::unique_ptr<TFrmMain> window;
    std::unique_ptr<TMyDataSource> db;
    std::string file;
};

}  // namespace tallyra::test
